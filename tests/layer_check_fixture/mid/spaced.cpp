// Upward, however the directive is spaced.
  #  include "high/top.h"
