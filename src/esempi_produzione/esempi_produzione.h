// The production examples of File ▸ Esempi, each built afresh on every call
// through the document's operations and the spreadsheet engine's commands:
// it opens on its first page, unchanged and with nothing to undo.
#pragma once

#include "src/doc/document.h"

namespace tavix::examples {

// A week of staff assignments checked against skills, working days and
// daily hours, with coverage, load and one employee's weekly programme.
doc::CompositeDocument build_staff_plan_example();
// Condominium cleaning: a plan of recurring activities turned into the
// interventions between two dates and a day-by-day calendar.
doc::CompositeDocument build_cleaning_schedule_example();
// A bicycle maker's two-level material requirements plan over its master
// data, warehouse, production and purchase orders, with two order forms.
doc::CompositeDocument build_production_planning_example();

}  // namespace tavix::examples
