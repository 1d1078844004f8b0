// The data module's test fixtures, shared with the data module's own tests:
// built once into this test program for the copy's and the run's tests.
#include "foundation/dmodul/tests/dmodultest.cpp"
#include "foundation/dmodul/tests/docrecfixture.cpp"
