// The kernel's guards for what is planted in sticky folders that everyone may
// write to (fs.protected_symlinks, fs.protected_regular) refuse some of what the
// layer must refuse by itself, and a machine may run with them off. Tests of
// the layer's own refusals turn them off while they run.
#ifndef OMBRIX_TESTS_KERNEL_LINK_GUARDS_H
#define OMBRIX_TESTS_KERNEL_LINK_GUARDS_H

#include <string>
#include <utility>
#include <vector>

namespace ombrix_test {

class KernelLinkGuardsOff {
 public:
  // As root, sets both to 0 and restores them when the object ends. A lock held
  // meanwhile keeps two tests from restoring each other's values; it is waited
  // for at most a minute (then this throws). Without root, or where the kernel
  // has no such setting, nothing changes.
  KernelLinkGuardsOff();
  ~KernelLinkGuardsOff();
  KernelLinkGuardsOff(const KernelLinkGuardsOff&) = delete;
  KernelLinkGuardsOff& operator=(const KernelLinkGuardsOff&) = delete;

 private:
  int lock_fd_ = -1;
  std::vector<std::pair<std::string, std::string>> saved_;  // setting, value before
};

}  // namespace ombrix_test

#endif
