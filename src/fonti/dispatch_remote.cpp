// SQL Server and Oracle until their connectors are linked in: both kinds
// answer every operation with a message instead of connecting.
#include <string>

#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

std::string sqlserver_unavailable(bool english) {
  return english ? "The SQL Server connector is not available in this build."
                 : "Il collegamento a SQL Server non è disponibile in questa versione.";
}

// What the Oracle connector says when the client library cannot be loaded.
std::string oracle_unavailable(bool english) {
  return english ? "The 64-bit Oracle client is missing: install \u201cOracle Instant Client\u201d (Basic or Basic "
                   "Light) from the Oracle website and add its folder to PATH, or unpack it into C:\\oracle."
                 : "Manca il client Oracle a 64 bit: installa \u00abOracle Instant Client\u00bb (Basic o Basic Light) "
                   "dal sito Oracle e aggiungi la sua cartella al PATH, oppure scompattalo in C:\\oracle.";
}

}  // namespace

TableList sqlserver_list_tables(const Source&, const std::string&, bool english) {
  return std::unexpected(sqlserver_unavailable(english));
}

TableRead sqlserver_run_query(const Source&, const std::string&, const std::string&, std::size_t, bool english) {
  return std::unexpected(sqlserver_unavailable(english));
}

TableList oracle_list_tables(const Source&, const std::string&, bool english) {
  return std::unexpected(oracle_unavailable(english));
}

TableRead oracle_fetch(const Source&, const std::string&, const std::string&, std::size_t, bool english) {
  return std::unexpected(oracle_unavailable(english));
}

}  // namespace tavix::fonti
