// The data module's test fixtures, shared with the data module's own tests:
// built once into this test program for the set-up and the route tests.
#include "foundation/dmodul/tests/dmodultest.cpp"
#include "foundation/dmodul/tests/docrecfixture.cpp"
#include "foundation/dmodul/tests/doctypesfixture.cpp"
