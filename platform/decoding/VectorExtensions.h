#pragma once
// What the processor offers beyond the vectors every x86-64 has, asked once for the process.
namespace decoding {

// The 256-bit integer vectors (false off x86).
bool HaveAvx2();

}  // namespace decoding
