#pragma once
#include <string>
#include <string_view>

#include "build_settings.h"

namespace velk {

inline constexpr std::string_view kGathering0 = "Gathering Information... 0%";
inline constexpr std::string_view kGathering20 = "Gathering Information... 20%";
inline constexpr std::string_view kRemoving40 = "Removing Old Files... 40%";
inline constexpr std::string_view kProcessing60 = "Processing Information... 60%";
inline constexpr std::string_view kCopying80 = "Copying Files...  80%";
inline constexpr std::string_view kDone100 = "Done!  100%";

inline constexpr std::string_view kCompleted = "Installation completed!";
inline constexpr std::string_view kFolderError = "The folder or file does not exist! Please reenter.";
inline constexpr std::string_view kReenter = "Please reenter the folder name(s).";
inline constexpr std::string_view kCopyFailureTitle = "Error";

// The address is a build setting, joined in at compile time.
inline constexpr std::string_view kCopyFailure =
    "Either file \"velk.exe\" doesn't exist, or an error occured. Please check for the file named here and if "
    "it's there, e-mail " VELK_CONTACT_EMAIL " with a bug report.";

}  // namespace velk
