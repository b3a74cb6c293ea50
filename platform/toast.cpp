/*
 * Turns a notice's duration code into the seconds it stays visible.
 */
#include "platform/toast.h"

namespace platform {

double toastSeconds(int durationCode) { return durationCode == 1 ? 3.5 : 2.0; }

}  // namespace platform
