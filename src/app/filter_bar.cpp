/*
 * Builds a two-row grid: kinds and extensions on the first row, date and size bounds on the
 * second. On each call, filter() reads the fields into a Filter, and setKinds writes back only the
 * kinds and extensions. Every field edit emits edited, and the four bound fields also turn red
 * while their text does not parse.
 */
#include "app/filter_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/gbk_text.h"

namespace netdisk {
namespace {

// Plain text, so a caption is never read as markup.
QLabel* caption(const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setObjectName(QString::fromUtf8(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A short field for a date or a size, as wide as its example.
QLineEdit* bound(const char* name, const char* example, const char* tip) {
  auto* box = new QLineEdit;
  box->setObjectName(QString::fromUtf8(name));
  box->setPlaceholderText(QString::fromUtf8(example));
  box->setToolTip(QString::fromUtf8(tip));
  // Width is the example's advance plus 14 pixels; e.g. an example measuring 70 pixels gives an
  // 84-pixel box, whatever is typed.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString::fromUtf8(example)) + 14);
  return box;
}

}  // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);

  auto* kinds = new QHBoxLayout;
  m_only = new QComboBox;
  m_only->setObjectName(QStringLiteral("筛选类型框"));
  // Item order must follow Filter::Kinds, since filter() casts currentIndex straight to it and
  // setKinds casts back.
  m_only->addItems(
      {QStringLiteral("文件和文件夹"), QStringLiteral("只文件"), QStringLiteral("只文件夹")});
  m_only->setToolTip(QStringLiteral("批量操作只处理文件、只处理文件夹，或都处理"));
  kinds->addWidget(m_only);
  m_extensions = new QLineEdit;
  m_extensions->setObjectName(QStringLiteral("扩展名筛选框"));
  m_extensions->setToolTip(QStringLiteral("只处理这些扩展名的文件（用逗号隔开，不分大小写）"));
  m_extensions->setPlaceholderText(QStringLiteral("扩展名，如 mkv,mp4（空：全部）"));
  m_extensions->setClearButtonEnabled(true);
  kinds->addWidget(m_extensions, 1);
  grid->addWidget(caption("标签处理范围", "处理："), 0, 0);
  grid->addLayout(kinds, 0, 1);

  // Dates and sizes: the rows outside them are left out ("跳过", filtered).
  auto* bounds = new QHBoxLayout;
  m_newer = bound("晚于编辑框", "2024-05-01",
                  "只处理在这一天（或 2024-05-01T08:30 这一刻）及以后修改的（本地时间，按网盘记录"
                  "的修改时间）；空：不限");
  m_older = bound("早于编辑框", "2024-05-01",
                  "只处理在这一天（或 2024-05-01T08:30 这一刻）以前修改的；空：不限");
  m_minSize = bound("最小大小编辑框", "10M",
                    "只处理至少这么大的文件：字节数，或整数加 K、M、G（1K = 1024 字节）；"
                    "文件夹没有大小，不处理；空：不限");
  m_maxSize = bound("最大大小编辑框", "10M", "只处理至多这么大的文件（含）；空：不限");
  bounds->addWidget(m_newer);
  bounds->addWidget(caption("标签起", "起"));
  bounds->addWidget(m_older);
  bounds->addWidget(caption("标签前", "前"));
  bounds->addSpacing(12);
  bounds->addWidget(caption("标签大小", "大小"));
  bounds->addWidget(m_minSize);
  bounds->addWidget(caption("标签至", "至"));
  bounds->addWidget(m_maxSize);
  bounds->addStretch(1);
  grid->addWidget(caption("标签修改于", "修改于："), 1, 0);
  grid->addLayout(bounds, 1, 1);

  connect(m_only, &QComboBox::currentIndexChanged, this, &FilterBar::edited);
  for (QLineEdit* box : {m_extensions, m_newer, m_older, m_minSize, m_maxSize})
    connect(box, &QLineEdit::textChanged, this, &FilterBar::edited);
  for (QLineEdit* box : {m_newer, m_older, m_minSize, m_maxSize})
    connect(box, &QLineEdit::textChanged, this, &FilterBar::markWrongFields);
}

Filter FilterBar::filter(std::string& error) const {
  Filter filter;
  filter.only = static_cast<Filter::Kinds>(m_only->currentIndex());
  // The extension list is converted to GBK before readExtensions splits it.
  filter.extensions = readExtensions(toGbk(m_extensions->text()));
  // The bound texts are passed as UTF-8 from toStdString, untrimmed.
  const FilterBoundTexts texts{m_newer->text().toStdString(), m_older->text().toStdString(),
                               m_minSize->text().toStdString(), m_maxSize->text().toStdString()};
  // A bound that does not parse is named in error; the filter is still returned, without that
  // bound.
  readFilterBounds(texts, filter, error);
  return filter;
}

void FilterBar::setKinds(const Filter& filter) {
  m_only->setCurrentIndex(static_cast<int>(filter.only));
  QStringList extensions;
  for (const Text& extension : filter.extensions) extensions << fromGbk(extension);
  m_extensions->setText(extensions.join(QStringLiteral(", ")));
}

void FilterBar::markWrongFields() {
  // A field that holds no date or size shows it in red as it is typed.
  const auto mark = [](QLineEdit* box, bool isDate) {
    const std::string text = box->text().trimmed().toStdString();
    // An empty or blank field is never wrong; trimming keeps spaces alone from turning a box red.
    const bool wrong =
        !text.empty() && !(isDate ? readLocalDate(text).has_value() : readSize(text).has_value());
    // An empty style sheet restores the default color.
    box->setStyleSheet(wrong ? QStringLiteral("QLineEdit { color: rgb(200, 0, 0); }") : QString());
  };
  mark(m_newer, true);
  mark(m_older, true);
  mark(m_minSize, false);
  mark(m_maxSize, false);
}

QList<QWidget*> FilterBar::fields() const {
  return {m_only, m_extensions, m_newer, m_older, m_minSize, m_maxSize};
}

}  // namespace netdisk
