// The data module's test fixtures, shared with the data module's own tests.
#include "foundation/dmodul/tests/dmodultest.cpp"
#include "foundation/dmodul/tests/doctypesfixture.cpp"
