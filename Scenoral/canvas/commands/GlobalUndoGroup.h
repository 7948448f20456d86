#pragma once

// The undo group lives in the ground floor; this path keeps older includes
// resolving.
#include "core/GlobalUndoGroup.h"
