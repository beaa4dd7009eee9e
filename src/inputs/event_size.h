#pragma once

#include "uefi/tcg.h"

namespace velto {

// The size of an event in a format-2 log, whose first event tells how long each digest is; 0 when it cannot be sized.
uint32_t size_of_event(const TCG_PCR_EVENT2* event, const TCG_PCR_EVENT* first_event);

}  // namespace velto
