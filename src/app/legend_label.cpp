#include "app/legend_label.h"

#include <QTextDocument>

namespace netdisk {
namespace {

// The entry with a word joiner between its characters outside tags: Chinese text may otherwise
// break anywhere, even between the two characters of a word.
QString unbreakable(const QString& entry) {
  QString joined;
  bool inTag = false;
  for (const QChar c : entry) {
    if (!inTag && !joined.isEmpty() && c != u'<' && !joined.endsWith(u'>')) joined += QChar(0x2060);
    if (c == u'<') inTag = true;
    joined += c;
    if (c == u'>') inTag = false;
  }
  return joined;
}

}  // namespace

LegendLabel::LegendLabel(const QStringList& entries, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  QStringList joined;
  for (const QString& entry : entries) joined << unbreakable(entry);
  setText(joined.join(QStringLiteral("　")));
}

QSize LegendLabel::sizeHint() const {
  // As wide as the whole legend on one line; the layout may give less, and it wraps.
  QTextDocument document;
  document.setDefaultFont(font());
  document.setDocumentMargin(0);
  document.setHtml(text());
  const QMargins margins = contentsMargins();
  const int width =
      static_cast<int>(document.idealWidth()) + 2 + margins.left() + margins.right() + 2 * margin();
  return {width, heightForWidth(width)};
}

}  // namespace netdisk
