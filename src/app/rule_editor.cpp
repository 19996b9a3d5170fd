/*
 * Edits one rename rule in a form: it keeps a working copy of the rule, shows only the rows its
 * kind uses, and emits the whole rule after each user edit. showRule fills every field from a rule
 * with m_filling set, so that the widget changes it makes are not echoed back as edits. tell reads
 * all fields back into the copy, converting texts with toGbk, then emits edited. Loading a mapping
 * table is left to whoever handles tableRequested; this form only shows its row count.
 */
#include "app/rule_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gbk_text.h"

namespace netdisk {
namespace {

// Gives a widget its object name and tooltip and returns the same pointer, so creation and setup
// fit in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const char* tip) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setToolTip(QString::fromUtf8(tip));
  return widget;
}

}  // namespace

// Widgets are created without a parent; addRow later places them in this widget.
RuleEditor::RuleEditor(QWidget* parent) : QWidget(parent) {
  m_form = new QFormLayout(this);
  m_form->setContentsMargins(0, 0, 0, 0);
  m_find = named(new QLineEdit, "规则查找框", "要找的文字；正则规则是正则表达式");
  m_with = named(new QLineEdit, "规则替换框",
                 "换成的文字；正则规则可用 $1、${名字}、$$；任何规则都可用计数器 "
                 "${start=1,increment=1,padding=2}");
  m_case = named(new QCheckBox, "规则大小写框", "");
  m_scope = named(new QComboBox, "规则范围框", "规则作用于整个名称、主名（不含扩展名）或扩展名");
  m_scope->addItems({QStringLiteral("整个名称"), QStringLiteral("主名"), QStringLiteral("扩展名")});
  m_prefix = named(new QLineEdit, "规则前缀框",
                   "加在最前面的文字（可用计数器、日期、${parent}、${ext}，见“?”）");
  m_suffix = named(new QLineEdit, "规则后缀框",
                   "加在扩展名前面的文字（可用计数器、日期、${parent}、${ext}，见“?”）");
  m_text = named(new QLineEdit, "规则插入框",
                 "要插入的文字（可用计数器、日期、${parent}、${ext}，见“?”）");
  m_position = named(new QComboBox, "规则位置框", "插在每处位置文字的前面或后面");
  m_position->addItems({QStringLiteral("在前插入"), QStringLiteral("在后插入")});
  m_anchor = named(new QLineEdit, "规则锚点框", "在哪段文字的前后插入（不分 ASCII 大小写）");
  m_exclude = named(new QLineEdit, "规则排除框", "名称含有这段文字（区分大小写）的不插入");
  m_letterCase = named(new QComboBox, "规则字母框", "主名（不含扩展名）的英文字母");
  m_letterCase->addItems(
      {QStringLiteral("全部小写"), QStringLiteral("全部大写"), QStringLiteral("每个词首字母大写")});
  m_table = named(new QLabel, "规则对照表标签", "对照表：每行“路径,新名称”");
  m_loadTable = named(new QPushButton(QStringLiteral("载入对照表…")), "规则载入对照表按钮",
                      "从 CSV 文件载入对照表（路径,新名称；第一行不以 / 开头时是表头）");
  m_with->setPlaceholderText(QStringLiteral("可用计数器和 $1（写法见 ?）"));
  for (QLineEdit* counted : {m_prefix, m_suffix, m_text})
    counted->setPlaceholderText(QStringLiteral("可用计数器（写法见 ?）"));
  m_form->addRow(QStringLiteral("查找："), m_find);
  m_form->addRow(QStringLiteral("换成："), m_with);
  m_form->addRow(QString(), m_case);
  m_form->addRow(QStringLiteral("范围："), m_scope);
  m_form->addRow(QStringLiteral("前缀："), m_prefix);
  m_form->addRow(QStringLiteral("后缀："), m_suffix);
  m_form->addRow(QStringLiteral("插入："), m_text);
  // The position combo serves as the row's label, with the anchor text beside it, so hiding the
  // anchor row hides both.
  m_form->addRow(m_position, m_anchor);
  m_form->addRow(QStringLiteral("排除："), m_exclude);
  m_form->addRow(QStringLiteral("改成："), m_letterCase);
  // The table label stands in as the load button's row label and shows the loaded table's row
  // count.
  m_form->addRow(m_table, m_loadTable);
  // textEdited fires only on typing, but the combo and check-box signals also fire on showRule's
  // own changes, which is why tell checks m_filling.
  for (QLineEdit* edit : {m_find, m_with, m_prefix, m_suffix, m_text, m_anchor, m_exclude})
    connect(edit, &QLineEdit::textEdited, this, [this] { tell(); });
  for (QComboBox* box : {m_scope, m_position, m_letterCase})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { tell(); });
  connect(m_case, &QCheckBox::toggled, this, [this] { tell(); });
  connect(m_loadTable, &QPushButton::clicked, this, &RuleEditor::tableRequested);
  // With no rule every row starts hidden.
  showRule(nullptr);
}

// With a null rule every row is hidden, but m_rule and the field texts keep their previous values;
// the Replace default only feeds the visibility tests.
void RuleEditor::showRule(const Rule* rule) {
  m_filling = true;
  if (rule) m_rule = *rule;
  const RuleKind kind = rule ? rule->kind : RuleKind::Replace;
  const bool any = rule != nullptr;
  // Replace and Regex share the find, replacement, case and scope fields.
  const bool textual = any && (kind == RuleKind::Replace || kind == RuleKind::Regex);
  m_form->setRowVisible(m_find, textual);
  m_form->setRowVisible(m_with, textual);
  m_form->setRowVisible(m_case, textual);
  m_form->setRowVisible(m_scope, textual);
  m_form->setRowVisible(m_prefix, any && kind == RuleKind::Affix);
  m_form->setRowVisible(m_suffix, any && kind == RuleKind::Affix);
  m_form->setRowVisible(m_text, any && kind == RuleKind::Insert);
  m_form->setRowVisible(m_anchor, any && kind == RuleKind::Insert);
  m_form->setRowVisible(m_exclude, any && kind == RuleKind::Insert);
  m_form->setRowVisible(m_letterCase, any && kind == RuleKind::Case);
  m_form->setRowVisible(m_loadTable, any && kind == RuleKind::Mapping);
  if (rule) {
    m_find->setText(fromGbk(rule->find));
    m_with->setText(fromGbk(rule->with));
    // The box's meaning flips with the kind: for Regex, ticked means ignore case; for Replace,
    // ticked means match case, so ignoreCase is stored inverted. tell undoes the same mapping.
    m_case->setText(kind == RuleKind::Regex ? QStringLiteral("忽略大小写")
                                            : QStringLiteral("区分大小写"));
    m_case->setChecked(kind == RuleKind::Regex ? rule->ignoreCase : !rule->ignoreCase);
    // Scope and letter-case indices are cast straight from the enums, so the combo items must stay
    // in enum order.
    m_scope->setCurrentIndex(static_cast<int>(rule->scope));
    m_prefix->setText(fromGbk(rule->prefix));
    m_suffix->setText(fromGbk(rule->suffix));
    m_text->setText(fromGbk(rule->text));
    m_position->setCurrentIndex(rule->position == InsertPosition::Before ? 0 : 1);
    m_anchor->setText(fromGbk(rule->anchor));
    m_exclude->setText(fromGbk(rule->exclude));
    m_letterCase->setCurrentIndex(static_cast<int>(rule->letterCase));
    m_table->setText(rule->table ? QStringLiteral("对照表 %1 行").arg(rule->table->size())
                                 : QStringLiteral("未载入对照表"));
  }
  m_filling = false;
}

void RuleEditor::tell() {
  // Skipped while showRule is filling the fields.
  if (m_filling) return;
  // Every field is copied back whatever the kind, so texts in hidden rows also end up in the rule;
  // the kind itself is never changed here.
  Rule& r = m_rule;
  r.find = toGbk(m_find->text());
  r.with = toGbk(m_with->text());
  // Same inversion as in showRule: only Regex stores the box's state directly.
  r.ignoreCase = r.kind == RuleKind::Regex ? m_case->isChecked() : !m_case->isChecked();
  r.scope = static_cast<Scope>(m_scope->currentIndex());
  r.prefix = toGbk(m_prefix->text());
  r.suffix = toGbk(m_suffix->text());
  r.text = toGbk(m_text->text());
  // Index 0 is Before; any other index is After.
  r.position = m_position->currentIndex() == 0 ? InsertPosition::Before : InsertPosition::After;
  r.anchor = toGbk(m_anchor->text());
  r.exclude = toGbk(m_exclude->text());
  r.letterCase = static_cast<LetterCase>(m_letterCase->currentIndex());
  emit edited(m_rule);
}

}  // namespace netdisk
