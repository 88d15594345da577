#pragma once
// Destroys released engines on threads of their own: shutting an engine down waits for its
// threads, and the GUI thread that released the graph must not wait for that.
#include <memory>

namespace media {
class PlaybackEngine;
void DisposeEngine(std::unique_ptr<PlaybackEngine> engine);
// Called before an engine among others is made: memory that engines free goes back to the
// system (see there).
void ReturnFreedMemory();
// For a program that runs dozens of engines, called first thing in main (the allocator fixes its
// arena limit once it has made a few): the threads share one allocator arena a core instead of
// getting up to eight a core, so that the memory one engine frees is the memory the next one
// takes (a block fresh from the system costs a page fault per 4 KiB), and less is kept.
void ShareAllocatorArenas();
// While many engines load at once (from the first call to the matching last end): what they
// free stays with the allocator for the next ones to reuse (see there).
void BeginManyLoads();
void EndManyLoads();
// Engines handed over and not yet destroyed (for measurements).
int EnginesBeingDisposed();
}  // namespace media
