#pragma once

#include <QWidget>

#include "plan/requests.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace netdisk {

/// The fields of one rule: only those its kind has are shown. Every edit is told at once.
class RuleEditor : public QWidget {
  Q_OBJECT

 public:
  explicit RuleEditor(QWidget* parent = nullptr);

  /// Shows this rule's fields (no rule: none).
  void showRule(const Rule* rule);

 signals:
  /// The rule as the fields now say.
  void edited(const netdisk::Rule& rule);
  /// The user asks to load a rename table for the mapping rule.
  void tableRequested();

 private:
  void tell();

  Rule m_rule;
  bool m_filling = false;
  QFormLayout* m_form = nullptr;
  QLineEdit* m_find = nullptr;
  QLineEdit* m_with = nullptr;
  QCheckBox* m_case = nullptr;
  QComboBox* m_scope = nullptr;
  QLineEdit* m_prefix = nullptr;
  QLineEdit* m_suffix = nullptr;
  QLineEdit* m_text = nullptr;
  QComboBox* m_position = nullptr;
  QLineEdit* m_anchor = nullptr;
  QLineEdit* m_exclude = nullptr;
  QComboBox* m_letterCase = nullptr;
  QLabel* m_table = nullptr;
  QPushButton* m_loadTable = nullptr;
};

}  // namespace netdisk
