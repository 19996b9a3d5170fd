/*
 * Builds the rule-chain panel: the list of rules, the add, remove and move buttons, a RuleEditor
 * for the selected rule, a problem label, the preset (方案) row and the run button. m_rules is the
 * one copy of the chain: every change goes into it, then refresh rebuilds the list, the editor and
 * the button states from it, and rulesEdited is emitted. Presets are not cached. Each save,
 * rename, delete or use reads the presets file again and stops when it cannot be read, and a file
 * watcher refills the combo box when the file changes on disk.
 */
#include "app/rules_panel.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/rule_editor.h"
#include "batch/run_texts.h"
#include "plan/presets.h"
#include "plan/rename_table.h"
#include "plan/rule_chain.h"
#include "plan/rule_file.h"
#include "plan/rule_help.h"
#include "ui/box_style.h"
#include "ui/dialogs.h"

namespace netdisk {
namespace {

// Sets the object name and, when given, the tool tip, then hands the widget back so it can be
// built and named in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const char* tip = nullptr) {
  widget->setObjectName(QString::fromUtf8(name));
  if (tip) widget->setToolTip(QString::fromUtf8(tip));
  return widget;
}

// A compact button: push buttons are at least 80 px wide, too wide for four in the column.
QToolButton* toolButton(const char* text, const char* name, const char* tip = nullptr) {
  auto* button = named(new QToolButton, name, tip);
  button->setText(QString::fromUtf8(text));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return button;
}

}  // namespace

QString RulesPanel::syntaxHelp() { return QString::fromStdString(ruleSyntaxHelp()); }

QString RulesPanel::presetsFile() { return QString::fromStdString(netdisk::presetsFile()); }

RulesPanel::RulesPanel(ui::Dialogs& dialogs, QWidget* parent) : QFrame(parent), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("规则框"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  m_list = named(new QListWidget, "规则列表", "依次应用的规则：每条作用于上一条的结果");
  // Four rules in view; a longer chain scrolls.
  const int rows = 4 * m_list->fontMetrics().height() + 2 * m_list->frameWidth() + 8;
  m_list->setFixedHeight(rows);
  // A long rule is cut at its end; its tool tip holds it whole.
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setTextElideMode(Qt::ElideRight);
  layout->addWidget(m_list);

  auto* tools = new QHBoxLayout;
  m_add = toolButton("添加规则", "添加规则按钮", "添加一条规则");
  // InstantPopup opens the kind menu on any click, so nothing is added until a kind is chosen.
  m_add->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(m_add);
  const std::pair<const char*, RuleKind> kinds[] = {
      {"替换文字", RuleKind::Replace}, {"正则表达式", RuleKind::Regex},
      {"添加前后缀", RuleKind::Affix}, {"插入文字", RuleKind::Insert},
      {"大小写", RuleKind::Case},      {"改名对照表（CSV）…", RuleKind::Mapping}};
  for (const auto& [text, kind] : kinds) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    // Each action's lambda keeps its own copy of the kind, so the menu entry adds exactly the kind
    // it names.
    const RuleKind chosen = kind;
    connect(action, &QAction::triggered, this, [this, chosen] { add(chosen); });
  }
  m_add->setMenu(menu);
  m_remove = toolButton("删除", "删除规则按钮", "删除选中的规则");
  m_up = toolButton("上移", "上移规则按钮", "选中的规则提前一步");
  m_down = toolButton("下移", "下移规则按钮", "选中的规则推后一步");
  // What may be written into a rule's texts, where the rules are made.
  QToolButton* syntax =
      toolButton("?", "规则语法按钮", "规则里可以写的：计数器、日期、文件夹名、扩展名、正则的组");
  connect(syntax, &QToolButton::clicked, this, [this] {
    m_dialogs.messageBox(syntaxHelp(), ui::box::kInformationIcon, QStringLiteral("规则的写法"),
                         this);
  });
  // Stretch 1 lets the add button take the spare width; the other four keep their size.
  tools->addWidget(m_add, 1);
  for (QToolButton* button : {m_remove, m_up, m_down, syntax}) tools->addWidget(button);
  layout->addLayout(tools);

  m_editor = new RuleEditor;
  layout->addWidget(m_editor);
  m_problem = named(new QLabel, "规则问题标签");
  m_problem->setWordWrap(true);
  m_problem->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  layout->addWidget(m_problem);

  auto* presetRow = new QHBoxLayout;
  presetRow->addWidget(new QLabel(QStringLiteral("方案：")));
  m_presets = named(new QComboBox, "方案框", "保存过的规则组合；选中即用");
  presetRow->addWidget(m_presets, 1);
  QToolButton* save = toolButton("保存", "保存方案按钮", "把当前规则保存为方案（对照表不保存）");
  QToolButton* rename = toolButton("改名", "方案改名按钮", "给选中的方案改名");
  QToolButton* remove = toolButton("删除", "删除方案按钮", "删除选中的方案");
  for (QToolButton* button : {save, rename, remove}) presetRow->addWidget(button);
  layout->addLayout(presetRow);

  m_run = named(new QPushButton(QStringLiteral("功能五：按规则改名")), "按钮规则改名",
                "按上面的规则依次改名；先在列表中预览");
  layout->addWidget(m_run);

  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // The bound check also covers the placeholder row shown for an empty chain, which has no rule
    // behind it.
    m_editor->showRule(row >= 0 && row < static_cast<int>(m_rules.size()) ? &m_rules[row]
                                                                          : nullptr);
  });
  // Edits from the editor go to the selected row only: the rule is stored back into m_rules, that
  // row's numbered text and tool tip are rewritten in place without a full refresh, and the
  // problem label is checked again.
  connect(m_editor, &RuleEditor::edited, this, [this](const Rule& rule) {
    const int row = selected();
    if (row < 0) return;
    m_rules[static_cast<size_t>(row)] = rule;
    m_list->item(row)->setText(QStringLiteral("%1. ").arg(row + 1) +
                               QString::fromStdString(explainRule(rule)));
    m_list->item(row)->setToolTip(m_list->item(row)->text());
    m_problem->setText(problem());
    emit rulesEdited();
  });
  connect(m_editor, &RuleEditor::tableRequested, this, &RulesPanel::loadTable);
  connect(m_remove, &QToolButton::clicked, this, &RulesPanel::removeSelected);
  connect(m_up, &QToolButton::clicked, this, [this] { moveSelected(-1); });
  connect(m_down, &QToolButton::clicked, this, [this] { moveSelected(1); });
  connect(save, &QToolButton::clicked, this, &RulesPanel::savePreset);
  connect(rename, &QToolButton::clicked, this, &RulesPanel::renamePreset);
  connect(remove, &QToolButton::clicked, this, &RulesPanel::deletePreset);
  connect(m_presets, &QComboBox::activated, this,
          [this](int index) { usePreset(m_presets->itemText(index)); });
  m_watcher = new QFileSystemWatcher(this);
  // Rereading keeps the current preset selected if its name is still in the file, and watching
  // again re-adds any path that has dropped out of the watcher's lists.
  const auto reread = [this] {
    fillPresets(m_presets->currentText());
    watchPresets();
  };
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, reread);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, reread);
  fillPresets();
  watchPresets();
  // -1 selects nothing; with no rules yet the list shows its placeholder.
  refresh(-1);
}

// -1 when no row is current.
int RulesPanel::selected() const { return m_list->currentRow(); }

// Builds the chain only to check it; the chain itself is thrown away.
QString RulesPanel::problem() const {
  RuleError error;
  if (RuleChain::make(m_rules, error)) return {};
  return QString::fromStdString(ruleErrorWords(error));
}

void RulesPanel::setRules(std::vector<Rule> rules) {
  m_rules = std::move(rules);
  // The first rule is selected, or none for an empty chain; rulesEdited is emitted even when the
  // new chain equals the old one.
  refresh(m_rules.empty() ? -1 : 0);
  emit rulesEdited();
}

void RulesPanel::refresh(int select) {
  // Signals are blocked while the list is rebuilt, so clearing and re-adding rows does not reach
  // the editor with rows that no longer match m_rules.
  m_list->blockSignals(true);
  m_list->clear();
  for (size_t i = 0; i < m_rules.size(); ++i) {
    m_list->addItem(QStringLiteral("%1. ").arg(i + 1) +
                    QString::fromStdString(explainRule(m_rules[i])));
    m_list->item(static_cast<int>(i))->setToolTip(m_list->item(static_cast<int>(i))->text());
  }
  if (m_rules.empty()) m_list->addItem(QStringLiteral("（还没有规则：点“添加规则”）"));
  m_list->blockSignals(false);
  const bool any = !m_rules.empty();
  m_list->setEnabled(any);
  // select is clamped into the chain: -1 becomes 0, and after removing the last of three rules
  // (row 2) it becomes 1.
  m_list->setCurrentRow(any ? std::clamp(select, 0, static_cast<int>(m_rules.size()) - 1) : -1);
  // The editor is updated directly because setCurrentRow emits nothing when the row does not
  // change, as from -1 to -1 for an empty chain.
  m_editor->showRule(any && selected() >= 0 ? &m_rules[static_cast<size_t>(selected())] : nullptr);
  m_remove->setEnabled(any);
  // Up needs a rule above the selected one, down a rule below it.
  m_up->setEnabled(any && selected() > 0);
  m_down->setEnabled(any && selected() + 1 < static_cast<int>(m_rules.size()));
  m_problem->setText(problem());
  m_run->setEnabled(any);
}

void RulesPanel::add(RuleKind kind) {
  Rule rule;
  rule.kind = kind;
  // A new regex rule always starts case-sensitive, whatever Rule's default is.
  if (kind == RuleKind::Regex) rule.ignoreCase = false;
  m_rules.push_back(rule);
  refresh(static_cast<int>(m_rules.size()) - 1);
  // refresh has already selected the new rule, so loadTable acts on it; when no file is chosen the
  // rule is kept without a table.
  if (kind == RuleKind::Mapping) loadTable();
  emit rulesEdited();
}

void RulesPanel::removeSelected() {
  const int row = selected();
  if (row < 0) return;
  m_rules.erase(m_rules.begin() + row);
  // The same row now holds the rule that followed the removed one, or the clamp picks the new last
  // rule.
  refresh(row);
  emit rulesEdited();
}

// Moves the selected rule one step and keeps it selected; a move past either end is ignored.
void RulesPanel::moveSelected(int by) {
  const int row = selected();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= static_cast<int>(m_rules.size())) return;
  std::swap(m_rules[static_cast<size_t>(row)], m_rules[static_cast<size_t>(to)]);
  refresh(to);
  emit rulesEdited();
}

void RulesPanel::loadTable() {
  const int row = selected();
  // Only a selected Mapping rule takes a table; a request for any other row is ignored.
  if (row < 0 || m_rules[static_cast<size_t>(row)].kind != RuleKind::Mapping) return;
  const QString file = m_dialogs.openFileName(this, QStringLiteral("载入改名对照表"),
                                              QStringLiteral("CSV (*.csv);;所有文件 (*)"));
  // An empty file name ends here without a message.
  if (file.isEmpty()) return;
  QFile in(file);
  std::string error;
  std::optional<RenameTable> table;
  // The size is checked before anything is read, so a file above 16 MiB is never loaded into
  // memory.
  if (!in.open(QIODevice::ReadOnly) || in.size() > 16 * 1024 * 1024) {
    error = "文件无法读取，或大于 16 MiB";
  } else {
    const QByteArray csv = in.readAll();
    TableError fault;
    table =
        readRenameTable(std::string_view(csv.constData(), static_cast<size_t>(csv.size())), fault);
    if (!table) error = tableErrorWords(fault);
  }
  // On any failure the rule keeps whatever table it had before.
  if (!table) {
    m_dialogs.messageBox(QStringLiteral("对照表不能使用：") + QString::fromStdString(error),
                         ui::box::kWarningIcon, QStringLiteral("改名对照表"), this);
    return;
  }
  // The table is held as a shared const object, so the rule's copies can point at one table.
  m_rules[static_cast<size_t>(row)].table = std::make_shared<const RenameTable>(std::move(*table));
  refresh(row);
  emit rulesEdited();
}

std::optional<std::vector<Preset>> RulesPanel::readSaved() {
  std::string why;
  std::optional<std::vector<Preset>> presets = readPresets(presetsFile().toStdString(), why);
  if (!presets)
    m_dialogs.messageBox(
        QStringLiteral("方案文件无法读取，未改动它：") + QString::fromStdString(why),
        ui::box::kWarningIcon, QStringLiteral("方案"), this);
  return presets;
}

// The combo box is refilled from the file even after a failed write, so it shows what the file
// holds, with `current` selected when it is there.
void RulesPanel::writeSaved(const std::vector<Preset>& presets, const QString& current) {
  std::string why;
  if (!writePresets(presetsFile().toStdString(), presets, why))
    m_dialogs.messageBox(QStringLiteral("方案未能保存：") + QString::fromStdString(why),
                         ui::box::kWarningIcon, QStringLiteral("方案"), this);
  fillPresets(current);
  watchPresets();
}

void RulesPanel::fillPresets(const QString& current) {
  m_presets->clear();
  // A file that cannot be read is shown as such and never written over.
  std::string why;
  const std::optional<std::vector<Preset>> presets = readPresets(presetsFile().toStdString(), why);
  // Unlike readSaved, this shows an unreadable file only in the combo box's placeholder and tool
  // tip, with no message box, and leaves the list empty.
  m_presets->setPlaceholderText(presets ? QString() : QStringLiteral("方案文件无法读取"));
  m_presets->setToolTip(presets ? QStringLiteral("保存过的规则组合（及其处理范围）；选中即用")
                                : QString::fromStdString(why));
  if (!presets) return;
  for (const Preset& preset : *presets) m_presets->addItem(QString::fromStdString(preset.name));
  // findText gives -1 for a name no longer in the file, so nothing is selected then.
  m_presets->setCurrentIndex(current.isEmpty() ? -1 : m_presets->findText(current));
}

void RulesPanel::savePreset() {
  // The file is read before the name is asked for, and an unreadable file ends the save, so such a
  // file is never written over.
  if (m_rules.empty()) return;
  std::optional<std::vector<Preset>> presets = readSaved();
  if (!presets) return;
  const QString name =
      m_dialogs.textInput(this, QStringLiteral("保存方案"), QStringLiteral("方案名称："), {})
          .value_or(QString())
          .trimmed();
  if (name.isEmpty()) return;
  // Without filter access the preset gets a default Filter; a chain of only Mapping rules is saved
  // with no rules.
  Preset preset{name.toStdString(), {}, m_currentFilter ? m_currentFilter() : Filter{}};
  for (const Rule& rule : m_rules)
    if (rule.kind != RuleKind::Mapping)
      preset.rules.push_back(rule);  // a table is loaded each time
  // A preset keeps which rows it is for, not their dates or sizes.
  preset.filter.newer = preset.filter.older = preset.filter.minSize = preset.filter.maxSize = -1;
  // A preset with the same name is replaced where it stands; a new name goes at the end.
  const auto same = std::find_if(presets->begin(), presets->end(),
                                 [&](const Preset& saved) { return saved.name == preset.name; });
  if (same != presets->end())
    *same = std::move(preset);
  else
    presets->push_back(std::move(preset));
  writeSaved(*presets, name);
}

void RulesPanel::renamePreset() {
  const QString from = m_presets->currentText();
  if (from.isEmpty()) return;
  std::optional<std::vector<Preset>> presets = readSaved();
  if (!presets) return;
  const QString to =
      m_dialogs.textInput(this, QStringLiteral("方案改名"), QStringLiteral("新名称："), from)
          .value_or(QString())
          .trimmed();
  // A blank or unchanged name does nothing.
  if (to.isEmpty() || to == from) return;
  // The new name replaces a preset that had it. A preset this program cannot read stays as
  // the file holds it, its name too.
  for (const Preset& saved : *presets)
    if (saved.name == from.toStdString() && !saved.error.empty()) {
      m_dialogs.messageBox(
          QStringLiteral("这个方案无法改名：") + QString::fromStdString(saved.error),
          ui::box::kWarningIcon, QStringLiteral("方案"), this);
      return;
    }
  // Presets already named `to` are removed first, so renaming A to an existing B leaves one B, the
  // former A.
  std::erase_if(*presets, [&](const Preset& saved) { return saved.name == to.toStdString(); });
  for (Preset& saved : *presets)
    if (saved.name == from.toStdString()) saved.name = to.toStdString();
  writeSaved(*presets, to);
}

void RulesPanel::deletePreset() {
  const QString name = m_presets->currentText();
  if (name.isEmpty()) return;
  std::optional<std::vector<Preset>> presets = readSaved();
  if (!presets) return;
  // Every preset with that name is removed, and the refilled box then selects none.
  std::erase_if(*presets, [&](const Preset& saved) { return saved.name == name.toStdString(); });
  writeSaved(*presets);
}

void RulesPanel::usePreset(const QString& name) {
  // Reads the file again rather than relying on the combo box and uses the first preset with that
  // name; a name no longer in the file does nothing.
  const std::optional<std::vector<Preset>> presets = readSaved();
  if (!presets) return;
  for (const Preset& preset : *presets) {
    if (preset.name != name.toStdString()) continue;
    if (!preset.error.empty()) {
      m_dialogs.messageBox(
          QStringLiteral("这个方案无法使用：") + QString::fromStdString(preset.error),
          ui::box::kWarningIcon, QStringLiteral("方案"), this);
      return;
    }
    // The filter is applied before setRules, so the rulesEdited that setRules emits comes after
    // the filter is in place.
    if (m_applyFilter) m_applyFilter(preset.filter);
    setRules(preset.rules);
    return;
  }
}

void RulesPanel::watchPresets() {
  // The file is written whole and put in place: its folder tells of that.
  const QFileInfo file(presetsFile());
  // Only paths that exist are added, and a path already watched is not added again, so this can
  // run after every reread.
  for (const QString& path : {file.absolutePath(), file.absoluteFilePath()})
    if (QFileInfo::exists(path) && !m_watcher->files().contains(path) &&
        !m_watcher->directories().contains(path))
      m_watcher->addPath(path);
}

// Either function may be empty: a save then stores a default Filter, and a use leaves the filter
// bar alone.
void RulesPanel::setFilterAccess(std::function<Filter()> current,
                                 std::function<void(const Filter&)> apply) {
  m_currentFilter = std::move(current);
  m_applyFilter = std::move(apply);
}

}  // namespace netdisk
