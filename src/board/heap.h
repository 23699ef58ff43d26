#pragma once

namespace zelmora {

// Blocks of 4 MiB or more straight from the system and back to it when freed. By default glibc
// raises that threshold to the largest such block freed so far (up to 32 MiB), so that the
// doubling buffers of a big board's passes grow on the heap and leave holes of tens of MB there,
// all counted in the program's peak memory. Called first thing by each program.
void KeepLargeBlocksOutOfTheHeap();

}  // namespace zelmora
