#include "run/row_view.h"

#include "listing/meta_texts.h"
#include "plan/check_detail.h"
#include "run/places_after.h"
#include "text/codepage.h"

namespace netdisk {

bool toMend(Check check) {
  return check == Check::InvalidName || check == Check::Duplicate || check == Check::Exists ||
         check == Check::Unsendable;
}

RowView rowView(const Listing& listing, const Plan* plan, const RowOutcome* outcome,
                std::size_t row, bool withChanges) {
  const ListedFile& file = listing.row(row);
  const PlannedRow* planned = plan && row < plan->rows.size() ? &plan->rows[row] : nullptr;
  RowView view;
  view.planned = planned != nullptr;
  if (planned)
    view.facts = {planned->check, file.problem, planned->problem, planned->carrier != kNoRow,
                  outcome ? *outcome : RowOutcome{}};
  // A name the text model cannot hold whole is shown as the service sent it (the row stays
  // unsendable).
  if (file.sentPath.empty()) {
    view.name = codepage::gbkToUtf8(file.name);
    view.path = codepage::gbkToUtf8(file.path);
  } else {
    view.path = file.sentPath;
    view.name = view.path.substr(view.path.rfind('/') + 1);
  }
  view.size = file.isDir ? std::string() : sizeText(file.meta.size);
  view.mtime = timeText(file.meta.mtime);
  const RowStatus status = view.facts.outcome.status;
  // A row renamed or moved by the run is where it now is.
  if (planned && plan->operation == Operation::Rename && status == RowStatus::Success &&
      planned->newName != file.name)
    view.path =
        codepage::gbkToUtf8(file.path.substr(0, file.path.rfind('/') + 1) + planned->newName);
  if (planned && plan->operation == Operation::Move && status == RowStatus::Success &&
      !planned->dest.empty())
    view.path = codepage::gbkToUtf8(childOf(planned->dest, planned->newName));
  if (planned && placesRows(plan->operation)) view.dest = codepage::gbkToUtf8(planned->dest);
  if (planned && planned->group != kNoRow) view.group = std::to_string(planned->group + 1);
  view.status = codepage::gbkToUtf8(rowStatusText(view.facts.outcome));
  // A row the plan leaves as it is shows its own name; so does one whose name the text model
  // could not hold (what it would become is not known), and an unticked row.
  const Check check = view.facts.check;
  view.newName = planned && givesNames(plan->operation) && planned->newName != file.name &&
                         check != Check::Unsendable && check != Check::NotSelected
                     ? codepage::gbkToUtf8(planned->newName)
                     : view.name;
  Text reason = reasonOf(view.facts);
  if (planned && check != Check::Ok &&
      (status == RowStatus::Waiting || status == RowStatus::Skipped))
    reason += checkDetail(listing, *plan, row);
  view.reason = codepage::gbkToUtf8(reason);
  if (withChanges && planned)
    view.changed =
        changedParts(codepage::utf8ToUtf16(view.name), codepage::utf8ToUtf16(view.newName));
  return view;
}

}  // namespace netdisk
