// Printing the option report.
#pragma once
#include "model.h"

class QPrinter;

namespace trellis {

// The standard print dialog, then the report on the chosen printer.
void PrintReport(const options::OptionModel& model);

// The report on a printer that is already set up (a PDF file in tests).
void PrintReportTo(const options::OptionModel& model, QPrinter& printer);

}  // namespace trellis
