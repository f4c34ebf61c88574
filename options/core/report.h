// The printed option report as pages of text lines: the body block (a new
// page after every 80 lines), then the misc and program blocks on a page of
// their own.
#pragma once
#include <string>
#include <vector>

#include "model.h"

namespace options {

inline constexpr std::size_t kReportLinesPerPage = 80;

using ReportPage = std::vector<std::string>;
std::vector<ReportPage> ReportPages(const OptionModel& model);

}  // namespace options
