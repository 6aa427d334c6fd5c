#pragma once
#include <optional>

namespace velk {

enum class FailureRoute { GoOn, CopyFailure, FolderError };

// What a failed step of the upgrade means, decided by the two flags alone.
constexpr FailureRoute routeFailure(bool removingOld, std::optional<bool> copyingNew) {
    if (removingOld) return FailureRoute::GoOn;
    if (copyingNew == true) return FailureRoute::CopyFailure;
    return FailureRoute::FolderError;
}

}  // namespace velk
