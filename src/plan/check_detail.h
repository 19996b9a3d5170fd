#pragma once

#include <cstddef>

#include "listing/listing.h"
#include "plan/plan.h"
#include "text/text.h"

namespace netdisk {

/// What a row's check names besides its reason (GBK), to follow it: the character a new name
/// may not hold, its length, the other row that would get the same name, the listed file that
/// holds the name already, the text the name lacks. Empty when there is nothing to add.
Text checkDetail(const Listing& listing, const Plan& plan, std::size_t row);

}  // namespace netdisk
