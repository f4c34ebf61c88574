// Consistency checks of a chip configuration: each finding list is shown in
// a message box; nothing in the model changes.
#pragma once
#include <string>

#include "model.h"

namespace options {

void CheckConfiguration(const OptionModel& model);

// The three checks; each gives the text it shows, empty when it found nothing.
std::string CheckBodyOptions(const OptionModel& model, std::string* conditions);
std::string CheckEvOptions(const OptionModel& model);
std::string CheckAddresses(const OptionModel& model);

}  // namespace options
