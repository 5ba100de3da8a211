/*
 * Loads the Oracle client library at run time, binds the functions it needs into one table and
 * implements the connector's interface on top of them. RuntimeClient owns that table and the
 * environment handle; each connection borrows both and owns its session handles, and each
 * statement in turn borrows the connection's handles. A statement must therefore be destroyed
 * before its connection. Rows are fetched one at a time into buffers registered with the library,
 * then copied into cells, with numbers and dates travelling as text in a format fixed when the
 * session opens.
 */
#include "src/fonti/oracle_client.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "src/fonti/text_fill.h"

namespace tavix::fonti {

namespace {

// The Oracle Call Interface, as much of it as the connector calls, declared
// from its documented C interface (the library is loaded at run time, so
// nothing of Oracle is needed to build).
using sword = int32_t;
using ub1 = uint8_t;
using ub2 = uint16_t;
using ub4 = uint32_t;
using sb1 = int8_t;
using sb2 = int16_t;
using sb4 = int32_t;
using sb8 = int64_t;
using ub8 = uint64_t;

// OCI_SUCCESS_WITH_INFO means the call worked but left a warning; session start, execution and
// fetch accept it as success.
constexpr sword OCI_SUCCESS = 0, OCI_SUCCESS_WITH_INFO = 1, OCI_NO_DATA = 100;
constexpr ub4 OCI_DEFAULT = 0, OCI_THREADED = 1;
constexpr ub4 OCI_HTYPE_ENV = 1, OCI_HTYPE_ERROR = 2, OCI_HTYPE_SVCCTX = 3, OCI_HTYPE_STMT = 4, OCI_HTYPE_SERVER = 8,
              OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50, OCI_DTYPE_FILE = 56, OCI_DTYPE_PARAM = 53;
// Attribute numbers are read relative to the handle or descriptor type, which is why
// OCI_ATTR_SCALE and OCI_ATTR_SERVER can both be 6.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1, OCI_ATTR_DATA_TYPE = 2, OCI_ATTR_NAME = 4, OCI_ATTR_PRECISION = 5,
              OCI_ATTR_SCALE = 6, OCI_ATTR_SERVER = 6, OCI_ATTR_SESSION = 7, OCI_ATTR_PARAM_COUNT = 18,
              OCI_ATTR_USERNAME = 22, OCI_ATTR_PASSWORD = 23, OCI_ATTR_STMT_TYPE = 24, OCI_ATTR_DRIVER_NAME = 424;
constexpr ub4 OCI_CRED_RDBMS = 1, OCI_CRED_EXT = 2;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 2;
constexpr ub2 OCI_STMT_SELECT = 1;
// The character set id of UTF-8, given to the environment for both ordinary and national text, so
// text passes in and out without conversion here.
constexpr ub2 AL32UTF8 = 873;
// External data types.
constexpr ub2 SQLT_CHR = 1, SQLT_NUM = 2, SQLT_STR = 5, SQLT_LNG = 8, SQLT_BDOUBLE = 22, SQLT_BIN = 23, SQLT_LBI = 24,
              SQLT_AFC = 96, SQLT_IBFLOAT = 100, SQLT_IBDOUBLE = 101, SQLT_CLOB = 112, SQLT_BLOB = 113,
              SQLT_BFILEE = 114, SQLT_TIMESTAMP = 187, SQLT_TIMESTAMP_TZ = 188, SQLT_TIMESTAMP_LTZ = 232,
              SQLT_DAT = 12, SQLT_BOL = 252;
// The types the server describes (internal codes).
constexpr ub2 INT_TIMESTAMP = 180, INT_TIMESTAMP_TZ = 181, INT_TIMESTAMP_LTZ = 231;

// Filled by RuntimeClient::load from the library's symbols. Nothing checks these signatures
// against the library, so each one must match the C interface exactly; a wrong parameter width
// would corrupt the call.
struct Api {
  sword (*OCIEnvNlsCreate)(void**, ub4, void*, void*, void*, void*, size_t, void**, ub2, ub2);
  sword (*OCIHandleAlloc)(const void*, void**, ub4, size_t, void**);
  sword (*OCIHandleFree)(void*, ub4);
  sword (*OCIDescriptorAlloc)(const void*, void**, ub4, size_t, void**);
  sword (*OCIDescriptorFree)(void*, ub4);
  sword (*OCIServerAttach)(void*, void*, const char*, sb4, ub4);
  sword (*OCIServerDetach)(void*, void*, ub4);
  sword (*OCIAttrSet)(void*, ub4, void*, ub4, ub4, void*);
  sword (*OCIAttrGet)(const void*, ub4, void*, ub4*, ub4, void*);
  sword (*OCISessionBegin)(void*, void*, void*, ub4, ub4);
  sword (*OCISessionEnd)(void*, void*, void*, ub4);
  sword (*OCIStmtPrepare2)(void*, void**, void*, const char*, ub4, const char*, ub4, ub4, ub4);
  sword (*OCIStmtRelease)(void*, void*, const char*, ub4, ub4);
  sword (*OCIStmtExecute)(void*, void*, void*, ub4, ub4, const void*, void*, ub4);
  sword (*OCIParamGet)(const void*, ub4, void*, void**, ub4);
  sword (*OCIDefineByPos2)(void*, void**, void*, ub4, void*, sb8, ub2, void*, ub4*, ub2*, ub4);
  sword (*OCIStmtFetch2)(void*, void*, ub4, ub2, sb4, ub4);
  sword (*OCIErrorGet)(void*, ub4, char*, sb4*, char*, ub4, ub4);
  sword (*OCILobGetLength2)(void*, void*, void*, ub8*);
};

// Reads the first error record of the handle, so it must run before another call on that handle
// replaces it. Trailing newlines and blanks are removed, and if no message remains the code alone
// is shown.
std::string error_text(const Api& api, void* handle, ub4 type) {
  char buffer[3072] = {};
  sb4 code = 0;
  api.OCIErrorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, type);
  std::string text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = fill("ORA-{}", code);
  return text;
}

// One column's fetch buffer.
struct Slot {
  // OCIDefineByPos2 receives the addresses of this slot's buffer or locator, indicator, length and
  // code, and every fetch writes to them. A slot must not move, nor its buffer be resized, once it
  // is defined.
  OracleColumn column;
  ub2 fetch_type = SQLT_CHR;  // text without a terminator; the length comes back
  std::vector<char> buffer;
  void* locator = nullptr;  // BLOB and BFILE
  ub4 locator_type = 0;
  // -1 after a fetch means NULL; buffer and length then say nothing about the current row.
  sb2 indicator = 0;
  ub4 length = 0;
  ub2 code = 0;
};

// Takes over a prepared statement handle. For a query, describe must run after execution and
// before the first fetch, since it creates the slots that fetch fills.
class OciStatement : public OracleStatement {
 public:
  OciStatement(const Api& api, void* env, void* svc, void* err, void* stmt) : api_(api), env_(env), svc_(svc), err_(err), stmt_(stmt) {}
  ~OciStatement() override {
    // Also runs when describe stopped halfway: slots not yet reached still have a null locator and
    // are skipped. The release uses the connection's error handle, which must still exist.
    for (auto& s : slots_)
      if (s.locator) api_.OCIDescriptorFree(s.locator, s.locator_type);
    api_.OCIStmtRelease(stmt_, err_, nullptr, 0, OCI_DEFAULT);
  }

  std::expected<void, OracleError> describe() {
    ub4 count = 0;
    if (api_.OCIAttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err_) != OCI_SUCCESS)
      return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
    // Sized once before any address is handed out; growing the vector inside the loop would move
    // slots that the library already points to.
    slots_.resize(count);
    for (ub4 i = 0; i < count; ++i) {
      void* param = nullptr;
      // Column positions count from 1 in this interface, while the slots count from 0.
      if (api_.OCIParamGet(stmt_, OCI_HTYPE_STMT, err_, &param, i + 1) != OCI_SUCCESS)
        return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
      ub2 type = 0, size = 0;
      sb2 precision = 0;
      sb1 scale = 0;
      char* name = nullptr;
      ub4 name_length = 0;
      api_.OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, err_);
      api_.OCIAttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, err_);
      api_.OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, err_);
      api_.OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, err_);
      api_.OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &name_length, OCI_ATTR_NAME, err_);
      api_.OCIDescriptorFree(param, OCI_DTYPE_PARAM);
      Slot& s = slots_[i];
      s.column.name = name ? std::string(name, name_length) : std::string();
      s.column.precision = precision;
      s.column.scale = scale;
      // The described size may count characters or bytes of another character set, and a character
      // takes up to 4 bytes in UTF-8. A size of 100 gives 464 bytes.
      size_t text_size = size_t{size} * 4 + 64;
      switch (type) {
        case SQLT_AFC: s.column.type = OracleType::Char; break;
        case SQLT_BIN: s.column.type = OracleType::Raw; s.fetch_type = SQLT_BIN; text_size = 32768; break;
        case SQLT_LBI: s.column.type = OracleType::LongRaw; s.fetch_type = SQLT_BIN; text_size = 1 << 20; break;
        case SQLT_BLOB: s.column.type = OracleType::Blob; s.fetch_type = SQLT_BLOB; s.locator_type = OCI_DTYPE_LOB; break;
        case SQLT_BFILEE: s.column.type = OracleType::BFile; s.fetch_type = SQLT_BFILEE; s.locator_type = OCI_DTYPE_FILE; break;
        // Both binary floating types are fetched as a native 8-byte double, so cell_of needs a
        // single case for them.
        case SQLT_IBFLOAT: s.column.type = OracleType::BinaryFloat; s.fetch_type = SQLT_BDOUBLE; text_size = 8; break;
        case SQLT_IBDOUBLE: s.column.type = OracleType::BinaryDouble; s.fetch_type = SQLT_BDOUBLE; text_size = 8; break;
        case SQLT_NUM:
          // FLOAT is described as a NUMBER with a binary precision and scale -127, while a NUMBER
          // declared without precision has precision 0 and the same scale. FLOAT(126) thus becomes
          // Float and a bare NUMBER stays Number.
          s.column.type = scale == -127 && precision > 0 ? OracleType::Float : OracleType::Number;
          text_size = 64;
          break;
        // Dates and timestamps keep the default text fetch; the session format makes them 19
        // characters long, well within 64 bytes.
        case SQLT_DAT: s.column.type = OracleType::Date; text_size = 64; break;
        case INT_TIMESTAMP: s.column.type = OracleType::Timestamp; text_size = 64; break;
        case INT_TIMESTAMP_TZ: s.column.type = OracleType::TimestampTz; text_size = 64; break;
        case INT_TIMESTAMP_LTZ: s.column.type = OracleType::TimestampLtz; text_size = 64; break;
        case SQLT_BOL: s.column.type = OracleType::Boolean; s.fetch_type = SQLT_BOL; text_size = 4; break;
        // Long text is fetched straight into a buffer of 1 MiB, which is the most that is kept of
        // one value.
        case SQLT_CLOB: case SQLT_LNG: s.column.type = OracleType::Other; text_size = 1 << 20; break;
        default: s.column.type = OracleType::Other; break;
      }
      void* target = nullptr;
      sb8 target_size = 0;
      // A locator type marks the columns fetched by reference; the others receive their value in
      // the buffer.
      if (s.locator_type != 0) {
        if (api_.OCIDescriptorAlloc(env_, &s.locator, s.locator_type, 0, nullptr) != OCI_SUCCESS)
          return std::unexpected(OracleError{"DPI-1001: out of memory"});
        // The library expects the address of the locator pointer, not the locator itself, hence
        // the size of a pointer.
        target = &s.locator;
        target_size = sizeof(void*);
      } else {
        s.buffer.resize(text_size);
        target = s.buffer.data();
        target_size = static_cast<sb8>(s.buffer.size());
      }
      void* define = nullptr;
      if (api_.OCIDefineByPos2(stmt_, &define, err_, i + 1, target, target_size, s.fetch_type, &s.indicator, &s.length,
                               &s.code, OCI_DEFAULT) != OCI_SUCCESS)
        return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
      // Kept in the order of the slots, so that cell i of a row belongs to column i.
      columns_.push_back(s.column);
    }
    return {};
  }

  const std::vector<OracleColumn>& columns() const override { return columns_; }

  std::expected<std::optional<std::vector<OracleCell>>, OracleError> fetch() override {
    // A statement other than a query has no slots, as describe was not called; it reports the end
    // at once without asking the library.
    if (slots_.empty()) return std::nullopt;
    sword r = api_.OCIStmtFetch2(stmt_, err_, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    if (r == OCI_NO_DATA) return std::nullopt;
    // A value cut to its buffer comes back as success with info and is still a row.
    if (r != OCI_SUCCESS && r != OCI_SUCCESS_WITH_INFO)
      return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
    std::vector<OracleCell> row;
    // Everything needed is copied out now, because the next fetch overwrites the slots.
    for (auto& s : slots_) row.push_back(cell_of(s));
    return row;
  }

 private:
  // Chooses by fetch type, not by column type. Binary values give a length, native ones their
  // number or boolean, and text is tried as integer, number and date as well; oracle_cell_value
  // later picks the form that suits the column.
  OracleCell cell_of(Slot& s) {
    OracleCell c;
    if (s.indicator == -1) {
      c.null = true;
      return c;
    }
    switch (s.fetch_type) {
      case SQLT_BIN: c.length = s.length; return c;
      case SQLT_BLOB: case SQLT_BFILEE: {
        ub8 length = 0;
        // If the length cannot be read it stays absent, which oracle_cell_value turns into an
        // empty value instead of failing the row.
        if (api_.OCILobGetLength2(svc_, err_, s.locator, &length) == OCI_SUCCESS) c.length = length;
        return c;
      }
      case SQLT_BDOUBLE: {
        double d;
        // Copied bytewise, since a char buffer is not a double object; the 8 bytes match the size
        // given in describe.
        std::memcpy(&d, s.buffer.data(), sizeof d);
        c.number = d;
        return c;
      }
      case SQLT_BOL: {
        int32_t b;
        std::memcpy(&b, s.buffer.data(), sizeof b);
        c.boolean = b != 0;
        return c;
      }
      default: break;
    }
    // A truncated text (code 1406) is still its text so far; the others are whole.
    std::string text(s.buffer.data(), std::min<size_t>(s.length, s.buffer.size()));
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int64_t i = 0;
    // Each form counts only if the whole text was read: "42" gives integer and number, "12.5" only
    // a number, and 20 digits overflow the integer but still give a number.
    if (auto [p, e] = std::from_chars(first, last, i); e == std::errc() && p == last) c.integer = i;
    double d = 0;
    if (auto [p, e] = std::from_chars(first, last, d); e == std::errc() && p == last) c.number = d;
    // Dates come in the session's format: YYYY-MM-DD HH24:MI:SS.
    if (text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
      auto num = [&](size_t at, size_t n) {
        int v = 0;
        std::from_chars(text.data() + at, text.data() + at + n, v);
        return v;
      };
      // In "2024-03-05 14:07:09" the year starts at 0, the month at 5, the day at 8, the hour at
      // 11, the minute at 14 and the second at 17.
      c.timestamp = OracleTimestamp{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
    }
    // Moved last, since the parsing above works with pointers into this string.
    c.text = std::move(text);
    return c;
  }

  // Only the statement handle and the locators are owned here; the function table belongs to the
  // client, and the service and error handles to the connection.
  const Api& api_;
  void* env_;
  void* svc_;
  void* err_;
  void* stmt_;
  std::vector<Slot> slots_;
  std::vector<OracleColumn> columns_;
};

// Holds one attached server and one session. After construction nothing is connected; open must
// succeed before execute is used.
class OciConnection : public OracleConnection {
 public:
  OciConnection(const Api& api, void* env) : api_(api), env_(env) {}
  ~OciConnection() override {
    // Undoes open in reverse: the session ends while the server is still attached, and handles are
    // freed after that. The two flags and the null checks limit this to the steps that open
    // reached. The error handle goes last because the calls before it report through it.
    if (session_begun_) api_.OCISessionEnd(svc_, err_, session_, OCI_DEFAULT);
    if (attached_) api_.OCIServerDetach(server_, err_, OCI_DEFAULT);
    if (session_) api_.OCIHandleFree(session_, OCI_HTYPE_SESSION);
    if (svc_) api_.OCIHandleFree(svc_, OCI_HTYPE_SVCCTX);
    if (server_) api_.OCIHandleFree(server_, OCI_HTYPE_SERVER);
    if (err_) api_.OCIHandleFree(err_, OCI_HTYPE_ERROR);
  }

  std::expected<void, OracleError> open(const OracleCredentials& c, std::string_view driver) {
    // Allocation stops at the first failure and the destructor frees whatever was obtained. The
    // message is fixed, as there may be no error handle to read from.
    if (api_.OCIHandleAlloc(env_, &err_, OCI_HTYPE_ERROR, 0, nullptr) != OCI_SUCCESS ||
        api_.OCIHandleAlloc(env_, &server_, OCI_HTYPE_SERVER, 0, nullptr) != OCI_SUCCESS ||
        api_.OCIHandleAlloc(env_, &svc_, OCI_HTYPE_SVCCTX, 0, nullptr) != OCI_SUCCESS ||
        api_.OCIHandleAlloc(env_, &session_, OCI_HTYPE_SESSION, 0, nullptr) != OCI_SUCCESS)
      return std::unexpected(OracleError{"DPI-1001: out of memory"});
    if (api_.OCIServerAttach(server_, err_, c.connect_text.data(), static_cast<sb4>(c.connect_text.size()),
                             OCI_DEFAULT) != OCI_SUCCESS)
      return fail();
    attached_ = true;
    // The session starts through the service context, so the server must be set on it first.
    api_.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, err_);
    std::string name(driver);
    api_.OCIAttrSet(session_, OCI_HTYPE_SESSION, name.data(), static_cast<ub4>(name.size()), OCI_ATTR_DRIVER_NAME, err_);
    // With external identity no name or password is set, and the credential type below tells the
    // library to rely on the operating system.
    if (!c.external) {
      api_.OCIAttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(c.user.data()), static_cast<ub4>(c.user.size()),
                      OCI_ATTR_USERNAME, err_);
      api_.OCIAttrSet(session_, OCI_HTYPE_SESSION, const_cast<char*>(c.password.data()),
                      static_cast<ub4>(c.password.size()), OCI_ATTR_PASSWORD, err_);
    }
    sword r = api_.OCISessionBegin(svc_, err_, session_, c.external ? OCI_CRED_EXT : OCI_CRED_RDBMS, OCI_DEFAULT);
    // A login can succeed with a warning, for instance about a password soon to expire, and must
    // not be refused for it.
    if (r != OCI_SUCCESS && r != OCI_SUCCESS_WITH_INFO) return fail();
    session_begun_ = true;
    // Statements run on the service context, so it needs the session before the first execute
    // below.
    api_.OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, err_);
    // Numbers and dates as text in one fixed form, whatever the client's locale says.
    for (const char* sql : {"ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'",
                            "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'",
                            "ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS'",
                            "ALTER SESSION SET NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS'"}) {
      auto s = execute(sql);
      if (!s) return std::unexpected(s.error());
    }
    return {};
  }

  // Prepares, runs and, for a query, describes the statement, so that the result is ready for
  // fetch. The connection must outlive it.
  std::expected<std::unique_ptr<OracleStatement>, OracleError> execute(std::string_view sql) override {
    void* stmt = nullptr;
    if (api_.OCIStmtPrepare2(svc_, &stmt, err_, sql.data(), static_cast<ub4>(sql.size()), nullptr, 0, OCI_NTV_SYNTAX,
                             OCI_DEFAULT) != OCI_SUCCESS)
      return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
    // From here the object owns the handle, so every later return releases it. An error text is
    // built before that release, while the error handle still holds the message.
    auto statement = std::make_unique<OciStatement>(api_, env_, svc_, err_, stmt);
    ub2 type = 0;
    api_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err_);
    // A query runs with 0 iterations, which fetches no row yet, because its buffers are defined
    // only afterwards. Other statements need 1 to take effect.
    sword r = api_.OCIStmtExecute(svc_, stmt, err_, type == OCI_STMT_SELECT ? 0 : 1, 0, nullptr, nullptr, OCI_DEFAULT);
    if (r != OCI_SUCCESS && r != OCI_SUCCESS_WITH_INFO)
      return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)});
    if (type == OCI_STMT_SELECT)
      if (auto d = statement->describe(); !d) return std::unexpected(d.error());
    return statement;
  }

 private:
  std::unexpected<OracleError> fail() { return std::unexpected(OracleError{error_text(api_, err_, OCI_HTYPE_ERROR)}); }

  const Api& api_;
  void* env_;
  void* err_ = nullptr;
  void* server_ = nullptr;
  void* svc_ = nullptr;
  void* session_ = nullptr;
  bool attached_ = false;
  bool session_begun_ = false;
};

// The function table, environment and driver name are written only while env_ is null. Once
// initialise has succeeded they stay fixed, and connections refer to them from then on.
class RuntimeClient : public OracleClient {
 public:
  // Loads the library once; after a failure (no library yet) the next
  // operation looks again, so installing the client needs no restart.
  std::expected<void, OracleError> initialise(std::string_view driver_name) override {
    std::lock_guard lock(mutex_);
    // The environment handle doubles as the mark of a completed load. The old error is cleared
    // first because load treats a non-empty one as a failed binding.
    if (!env_) {
      error_.clear();
      driver_ = driver_name;
      load();
    }
    if (!env_) return std::unexpected(OracleError{error_});
    return {};
  }

  std::expected<std::unique_ptr<OracleConnection>, OracleError> connect(const OracleCredentials& credentials) override {
    // Requires a successful initialise. If open fails, the connection is destroyed here and undoes
    // its partial work.
    auto connection = std::make_unique<OciConnection>(api_, env_);
    if (auto r = connection->open(credentials, driver_); !r) return std::unexpected(r.error());
    return connection;
  }

 private:
  // Leaves either a valid env_ or a text in error_. It runs with the mutex held by initialise.
  void load() {
    std::string tried;
    void* library = nullptr;
    for (const auto& name : oracle_library_names()) {
      // RTLD_NOW resolves the library's own dependencies at once, so a missing one shows up here
      // and not in a later call; RTLD_LOCAL keeps its symbols out of the lookup of other
      // libraries.
      library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (library) break;
      if (!tried.empty()) tried += "; ";
      // Read right after the failed dlopen, since dlerror reports the latest failure and then
      // clears it. The reasons for all names are joined into one message.
      const char* e = dlerror();
      tried += e ? e : name.c_str();
    }
    if (!library) {
      // The code in this text is what makes oracle_error_text show the installation hint.
      error_ = fill("DPI-1047: Cannot locate a 64-bit Oracle Client library: \"{}\"", tried);
      return;
    }
    auto bind = [&](auto& function, const char* name) {
      void* symbol = dlsym(library, name);
      // Only the first missing function is named, although binding goes on with the rest.
      if (!symbol && error_.empty())
        error_ = fill("DPI-1050: the Oracle Client library has no {}; Oracle Client 12.1 or later is needed", name);
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
    bind(api_.OCIEnvNlsCreate, "OCIEnvNlsCreate");
    bind(api_.OCIHandleAlloc, "OCIHandleAlloc");
    bind(api_.OCIHandleFree, "OCIHandleFree");
    bind(api_.OCIDescriptorAlloc, "OCIDescriptorAlloc");
    bind(api_.OCIDescriptorFree, "OCIDescriptorFree");
    bind(api_.OCIServerAttach, "OCIServerAttach");
    bind(api_.OCIServerDetach, "OCIServerDetach");
    bind(api_.OCIAttrSet, "OCIAttrSet");
    bind(api_.OCIAttrGet, "OCIAttrGet");
    bind(api_.OCISessionBegin, "OCISessionBegin");
    bind(api_.OCISessionEnd, "OCISessionEnd");
    bind(api_.OCIStmtPrepare2, "OCIStmtPrepare2");
    bind(api_.OCIStmtRelease, "OCIStmtRelease");
    bind(api_.OCIStmtExecute, "OCIStmtExecute");
    bind(api_.OCIParamGet, "OCIParamGet");
    bind(api_.OCIDefineByPos2, "OCIDefineByPos2");
    bind(api_.OCIStmtFetch2, "OCIStmtFetch2");
    bind(api_.OCIErrorGet, "OCIErrorGet");
    bind(api_.OCILobGetLength2, "OCILobGetLength2");
    // env_ is still null here, so initialise reports the error and oracle_connect does not reach
    // the pointers bound above.
    if (!error_.empty()) {
      dlclose(library);
      return;
    }
    // Threaded mode lets connections on different threads share this environment.
    if (api_.OCIEnvNlsCreate(&env_, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, AL32UTF8, AL32UTF8) !=
        OCI_SUCCESS)
    {
      error_ = "DPI-1005: unable to acquire Oracle environment handle";
      env_ = nullptr;
    }
  }

  // Serialises initialise, so two first operations at the same moment load the library once.
  std::mutex mutex_;
  Api api_{};
  void* env_ = nullptr;  // one per process, shared by the connections (threaded mode)
  std::string error_;
  std::string driver_;
};

}  // namespace

// The names are in order of preference: the library under ORACLE_HOME, if that is set and not
// empty, then the bare name, which the system loader looks up on its own paths.
std::vector<std::string> oracle_library_names() {
  std::vector<std::string> names;
  if (const char* home = std::getenv("ORACLE_HOME"); home && *home) names.push_back(std::string(home) + "/lib/libclntsh.so");
  names.push_back("libclntsh.so");
  return names;
}

OracleClient& oracle_runtime_client() {
  // Created on the first call and kept until the process ends. Creation does not load the library;
  // that waits for initialise.
  static RuntimeClient client;
  return client;
}

}  // namespace tavix::fonti
