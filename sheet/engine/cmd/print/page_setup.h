// `pageLayout.pageSetup`, the command behind the Page Setup dialog: reads
// and changes any part of one sheet's page setup in one undoable step and
// returns the whole record. Unlike the field commands it checks its values
// and refuses bad ones, every parameter before anything changes.
#pragma once

#include "sheet/engine/command.h"
#include "sheet/model/page_setup.h"

namespace tavix {

// The sheet's page setup as its JSON form.
JsonValue print_settings_json(const PrintSettings& settings);

CommandResult page_setup_command(EngineState& state, const JsonValue& params);

CommandRecord page_setup_record();

}  // namespace tavix
