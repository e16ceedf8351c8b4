// The CIOT client tests' table builder, shared with this program.
#include "tests/app/rest/ciot_tabelas_teste.cpp"  // NOLINT(bugprone-suspicious-include)
