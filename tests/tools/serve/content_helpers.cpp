// The content tests' server-tree builder and updater fixture, compiled into this binary as
// well, so that the content flows also run against `sprout serve`'s server code here.
#include "tests/content/update/content_tree.cpp"
#include "tests/content/update/update_fixture.cpp"
