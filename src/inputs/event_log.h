#pragma once

namespace velto {

// Publishes a copy of the firmware's measurement log, which would otherwise go with boot services. Best effort.
void efi_install_event_log_table();

}  // namespace velto
