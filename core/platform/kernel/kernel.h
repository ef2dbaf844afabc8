// The kernel services as a whole, seen from the rest of the platform.
#ifndef ZENDRY_PLATFORM_KERNEL_KERNEL_H
#define ZENDRY_PLATFORM_KERNEL_KERNEL_H

namespace zplatform {

// Ends every job of bands, closes every file, frees every global block, empties the local heap and
// forgets every instance, so the next test starts clean.
void ResetKernel();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_KERNEL_H
