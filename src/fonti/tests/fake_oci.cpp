// A stand-in for the Oracle client library, built as libclntsh.so for the
// tests: it answers the calls the connector makes with one small database
// (a table T, the user's own tables) and records what it was given. It
// follows the documented calling conventions only as far as the connector
// uses them; it proves the loading, the binding of the calls and the
// conversion of fetched values, not the behaviour of a real client.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Column {
  std::string name;
  uint16_t type, size;
  int16_t precision;
  int8_t scale;
};
struct Cell {
  bool null = false;
  std::string bytes;  // text, or raw bytes, or 8 bytes of a double
};

const std::vector<Column> kColumns = {
    {"NUM", 2, 22, 10, 2}, {"ID", 2, 22, 10, 0}, {"D", 12, 7, 0, 0}, {"C", 96, 10, 0, 0}, {"B", 113, 86, 0, 0},
    {"R", 23, 3, 0, 0},    {"F", 101, 8, 0, 0},  {"N", 2, 22, 0, -127}};

std::vector<std::vector<Cell>> rows() {
  double quarter = 0.25;
  std::string f(8, '\0');
  std::memcpy(f.data(), &quarter, 8);
  return {{{false, "12.5"}, {false, "42"}, {false, "2024-01-31 10:30:00"}, {false, "ab        "}, {false, ""},
           {false, std::string("\1\2\3", 3)}, {false, f}, {true, ""}},
          {{false, "3"}, {false, "7"}, {false, "2024-02-01 00:00:00"}, {false, "x"}, {true, ""}, {true, ""},
           {true, ""}, {false, "3"}}};
}

struct Handle {
  uint32_t type = 0;
  std::string error;           // error handles
  std::string sql;             // statements
  size_t next_row = 0;
  std::vector<void*> targets;  // defines: buffer, indicator, length
  std::vector<int16_t*> indicators;
  std::vector<uint32_t*> lengths;
  std::vector<int64_t> sizes;
  std::string user, password, driver;  // sessions
};

std::mutex records_mutex;
std::map<std::string, std::string> records;
void record(const std::string& key, const std::string& value) {
  std::lock_guard lock(records_mutex);
  records[key] = value;
}

bool is_select(const std::string& sql) { return sql.rfind("SELECT", 0) == 0; }

int fail(void* err, const char* message) {
  static_cast<Handle*>(err)->error = message;
  return -1;
}

}  // namespace

extern "C" {

// The text stays valid until the next call; the tests read the records from
// one thread. (No thread_local here: a library loaded at run time would get a
// dynamic TLS block, which the leak checker's exit scan does not always read
// right.)
const char* fake_oci_record(const char* key) {
  std::lock_guard lock(records_mutex);
  static std::string value;
  value = records[key];
  return value.c_str();
}

int OCIEnvNlsCreate(void** env, uint32_t, void*, void*, void*, void*, size_t, void**, uint16_t charset, uint16_t) {
  record("charset", std::to_string(charset));
  *env = new Handle{1};
  return 0;
}
int OCIHandleAlloc(const void*, void** handle, uint32_t type, size_t, void**) {
  auto* h = new Handle;
  h->type = type;
  *handle = h;
  return 0;
}
int OCIHandleFree(void* handle, uint32_t) {
  delete static_cast<Handle*>(handle);
  return 0;
}
int OCIDescriptorAlloc(const void*, void** d, uint32_t, size_t, void**) {
  *d = new Handle;
  return 0;
}
int OCIDescriptorFree(void* d, uint32_t) {
  delete static_cast<Handle*>(d);
  return 0;
}
int OCIServerAttach(void*, void* err, const char* text, int32_t length, uint32_t) {
  std::string connect(text, static_cast<size_t>(length));
  record("connect", connect);
  if (connect.find("nolistener") != std::string::npos) return fail(err, "ORA-12541: TNS:no listener\n");
  return 0;
}
int OCIServerDetach(void*, void*, uint32_t) { return 0; }
int OCIAttrSet(void* target, uint32_t type, void* value, uint32_t size, uint32_t attribute, void*) {
  auto* h = static_cast<Handle*>(target);
  if (type == 9 && attribute == 22) h->user.assign(static_cast<char*>(value), size);
  if (type == 9 && attribute == 23) h->password.assign(static_cast<char*>(value), size);
  if (type == 9 && attribute == 424) h->driver.assign(static_cast<char*>(value), size);
  return 0;
}
int OCIAttrGet(const void* target, uint32_t type, void* value, uint32_t* size, uint32_t attribute, void*) {
  const auto* h = static_cast<const Handle*>(target);
  if (type == 4 && attribute == 24) {
    *static_cast<uint16_t*>(value) = is_select(h->sql) ? 1 : 2;
    return 0;
  }
  if (type == 4 && attribute == 18) {
    *static_cast<uint32_t*>(value) = h->sql.find("user_tables") != std::string::npos ? 1 : static_cast<uint32_t>(kColumns.size());
    return 0;
  }
  if (type == 53) {  // a column: its position is kept in next_row
    const Column& c = kColumns[h->next_row];
    switch (attribute) {
      case 2: *static_cast<uint16_t*>(value) = h->sql == "list" ? 1 : c.type; break;
      case 1: *static_cast<uint16_t*>(value) = c.size; break;
      case 5: *static_cast<int16_t*>(value) = c.precision; break;
      case 6: *static_cast<int8_t*>(value) = c.scale; break;
      case 4:
        *static_cast<const char**>(value) = h->sql == "list" ? "TABLE_NAME" : c.name.c_str();
        *size = static_cast<uint32_t>(h->sql == "list" ? 10 : c.name.size());
        break;
    }
  }
  return 0;
}
int OCISessionBegin(void*, void* err, void* session, uint32_t credentials, uint32_t) {
  auto* s = static_cast<Handle*>(session);
  record("credentials", std::to_string(credentials));
  record("user", s->user);
  record("driver", s->driver);
  record("password_given", s->password.empty() ? "no" : "yes");
  if (credentials == 1 && s->password != "segreto") return fail(err, "ORA-01017: invalid username/password; logon denied\n");
  return 0;
}
int OCISessionEnd(void*, void*, void*, uint32_t) { return 0; }
int OCIStmtPrepare2(void*, void** stmt, void*, const char* text, uint32_t length, const char*, uint32_t, uint32_t, uint32_t) {
  auto* h = new Handle;
  h->type = 4;
  h->sql.assign(text, length);
  *stmt = h;
  return 0;
}
int OCIStmtRelease(void* stmt, void*, const char*, uint32_t, uint32_t) {
  delete static_cast<Handle*>(stmt);
  return 0;
}
int OCIStmtExecute(void*, void* stmt, void* err, uint32_t, uint32_t, const void*, void*, uint32_t) {
  auto* h = static_cast<Handle*>(stmt);
  if (h->sql.rfind("ALTER SESSION", 0) == 0) {
    std::lock_guard lock(records_mutex);
    records["session"] += h->sql + ";";
    return 0;
  }
  if (h->sql.find("all_objects") != std::string::npos || h->sql.find("NESSUNA") != std::string::npos)
    return fail(err, "ORA-00942: table or view does not exist\n");
  return 0;
}
int OCIParamGet(const void* stmt, uint32_t, void*, void** param, uint32_t position) {
  auto* p = new Handle;
  p->next_row = position - 1;
  if (static_cast<const Handle*>(stmt)->sql.find("user_tables") != std::string::npos) p->sql = "list";
  *param = p;
  return 0;
}
int OCIDefineByPos2(void* stmt, void**, void*, uint32_t position, void* target, int64_t size, uint16_t, void* indicator,
                    uint32_t* length, uint16_t*, uint32_t) {
  auto* h = static_cast<Handle*>(stmt);
  h->targets.resize(position);
  h->indicators.resize(position);
  h->lengths.resize(position);
  h->sizes.resize(position);
  h->targets[position - 1] = target;
  h->indicators[position - 1] = static_cast<int16_t*>(indicator);
  h->lengths[position - 1] = length;
  h->sizes[position - 1] = size;
  return 0;
}
int OCIStmtFetch2(void* stmt, void*, uint32_t, uint16_t, int32_t, uint32_t) {
  auto* h = static_cast<Handle*>(stmt);
  std::vector<std::vector<Cell>> data =
      h->sql.find("user_tables") != std::string::npos ? std::vector<std::vector<Cell>>{{{false, "CLIENTI"}}} : rows();
  if (h->next_row >= data.size()) return 100;
  const auto& row = data[h->next_row++];
  for (size_t i = 0; i < row.size() && i < h->targets.size(); ++i) {
    *h->indicators[i] = row[i].null ? -1 : 0;
    if (row[i].null) continue;
    if (h->sizes[i] == static_cast<int64_t>(sizeof(void*)) && kColumns[i].type == 113) continue;  // a locator
    size_t n = std::min<size_t>(row[i].bytes.size(), static_cast<size_t>(h->sizes[i]));
    std::memcpy(h->targets[i], row[i].bytes.data(), n);
    *h->lengths[i] = static_cast<uint32_t>(n);
  }
  return 0;
}
int OCIErrorGet(void* handle, uint32_t, char*, int32_t* code, char* buffer, uint32_t size, uint32_t) {
  const std::string& e = static_cast<Handle*>(handle)->error;
  *code = 1;
  std::snprintf(buffer, size, "%s", e.c_str());
  return 0;
}
int OCILobGetLength2(void*, void*, void*, uint64_t* length) {
  *length = 1000;
  return 0;
}

}  // extern "C"
