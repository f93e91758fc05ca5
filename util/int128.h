#pragma once
// 128-bit integers of the compiler, named once so -Wpedantic stays quiet.
namespace zarnik::util {
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;
}  // namespace zarnik::util
