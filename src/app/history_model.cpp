#include "app/history_model.h"

#include <QDateTime>
#include <algorithm>

#include "app/gbk_text.h"
#include "app/rule_texts.h"
#include "batch/run_actions.h"
#include "listing/row_texts.h"
#include "run/batch.h"

namespace netdisk {

QString kindText(RunKind kind) {
  switch (kind) {
    case RunKind::Replace:
      return QStringLiteral("替换");
    case RunKind::Affix:
      return QStringLiteral("添加前后缀");
    case RunKind::Insert:
      return QStringLiteral("插入");
    case RunKind::Rules:
      return QStringLiteral("规则改名");
    case RunKind::Delete:
      return QStringLiteral("删除");
    case RunKind::Restore:
      return QStringLiteral("还原");
    case RunKind::Undo:
      return QStringLiteral("撤销");
    case RunKind::Retry:
      return QStringLiteral("重试失败项");
  }
  return {};
}

namespace {

// The run's counts as the main window says them: every row in one of them, adding up to all.
QString resultText(const RecordedRun& run) {
  return fromGbk(countsText(countsOf(run.totals(), run.rows.size())));
}

}  // namespace

QString localTime(const std::string& iso) {
  const QDateTime time = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : QString::fromStdString(iso);
}

QString describeRun(const RecordedRun& run) {
  const RunHeader& h = run.header;
  QString inputs;
  const std::vector<Rule>& rules = h.rename.rules;
  const Rule* only = rules.size() == 1 ? &rules.front() : nullptr;
  if (h.kind == RunKind::Replace && only) {
    inputs = QStringLiteral("“%1”→“%2”").arg(fromGbk(only->find), fromGbk(only->with));
  } else if (h.kind == RunKind::Affix && only) {
    inputs = QStringLiteral("前缀“%1” 后缀“%2”").arg(fromGbk(only->prefix), fromGbk(only->suffix));
  } else if (h.kind == RunKind::Insert && only) {
    inputs = QStringLiteral("在“%1”%2插入“%3”")
                 .arg(fromGbk(only->anchor),
                      only->position == InsertPosition::Before ? QStringLiteral("前")
                                                               : QStringLiteral("后"),
                      fromGbk(only->text));
  } else if (h.kind == RunKind::Rules) {
    inputs = explainRules(rules);
  } else if (h.kind == RunKind::Delete) {
    inputs = QStringLiteral("“%1”").arg(fromGbk(h.keyword));
  }
  const QString filter =
      explainFilter(h.operation == Operation::Rename ? h.rename.filter : h.remove.filter);
  if (!filter.isEmpty()) inputs += QStringLiteral("（%1）").arg(filter);
  return inputs.isEmpty() ? kindText(h.kind) : kindText(h.kind) + u' ' + inputs;
}

QString HistoryModel::describe(const RecordedRun& run, int depth) const {
  const RunHeader& h = run.header;
  if (!h.source.empty()) {  // an undo or a retry names the run it acted on
    const auto found = std::find_if(m_runs.begin(), m_runs.end(),
                                    [&](const RecordedRun& r) { return r.header.id == h.source; });
    const QString what =
        found == m_runs.end() || depth >= 3
            ? QStringLiteral("记录 %1").arg(QString::fromStdString(h.source))
            : QStringLiteral("%1（%2）")
                  .arg(describe(*found, depth + 1), localTime(found->header.started));
    return kindText(h.kind) + QStringLiteral("：") + what;
  }
  QString text = describeRun(run);
  if (h.operation != Operation::Delete && !h.keyword.empty())
    text += QStringLiteral("，查找“%1”").arg(fromGbk(h.keyword));
  return text;
}

void HistoryModel::setRuns(std::vector<RecordedRun> runs) {
  beginResetModel();
  m_runs = std::move(runs);
  endResetModel();
}

const RecordedRun* HistoryModel::run(int row) const {
  return row >= 0 && row < static_cast<int>(m_runs.size()) ? &m_runs[static_cast<size_t>(row)]
                                                           : nullptr;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  const RecordedRun* shown = run(index.row());
  if (!shown || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  switch (index.column()) {
    case TimeColumn:
      return localTime(shown->header.started);
    case RunColumn:
      return describe(*shown, 0);
    case RowsColumn:
      return QString::fromStdString(groupedNumber(shown->rows.size()));
    case ResultColumn:
      return resultText(*shown);
    case StateColumn: {
      QString state = fromGbk(runStateText(shown->state()));
      if (shown->damagedLines > 0)
        state += QStringLiteral("（记录有 %1 行无法读取）").arg(shown->damagedLines);
      return actionsFor(*shown, m_runs).undoneBy.empty() ? state
                                                         : state + QStringLiteral("，已撤销");
    }
    case AccountColumn:
      return shown->header.host.empty() ? fromGbk(shown->header.account)
                                        : QStringLiteral("%1（%2）")
                                              .arg(fromGbk(shown->header.account),
                                                   QString::fromStdString(shown->header.host));
    default:
      return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const titles[ColumnCount] = {"时间", "操作", "文件数", "结果", "状态", "账号"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount)
    return {};
  return QString::fromUtf8(titles[section]);
}

}  // namespace netdisk
