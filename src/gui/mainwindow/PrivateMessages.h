#pragma once
// The private messages live in core, so that tessera-cli sends the same numbers.

#include "core/platform/PrivateMessages.h"
