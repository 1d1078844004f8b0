// The data module's test fixture, shared with the data module's own tests.
#include "foundation/dmodul/tests/dmodultest.cpp"
