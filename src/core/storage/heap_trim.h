#pragma once
// Hands freed heap memory back to the system. The allocator would otherwise keep what a large
// load or a refresh pass freed, so the process would stay at its peak for good.
namespace velmora {

// Blocks of a few hundred KB and more (file contents, the overview's cells) get a mapping of
// their own from here on, so freeing one returns it at once. Call once, before any thread starts.
void map_large_blocks_apart();

// Returns the free pages of the heap after a large load or pass.
void trim_heap();

}  // namespace velmora
