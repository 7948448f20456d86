/*
 * Turns mouse presses on a label into click signals. The connect methods also choose m_clickMode,
 * which decides whether the plain signals or those carrying m_data are sent, or none at all. The
 * mode is one value for the whole label, so the last connect call sets it for single and double
 * clicks alike.
 */
#include "ZnLabel.h"

#include <QMouseEvent>
#include <QStringList>
#include <QStyle>

namespace {
const char kColorProperty[] = "color";

// Property values of LabelType, indexed by the enumeration value.
const QStringList& labelTypeValues() {
  static const QStringList values{QStringLiteral("label_black")};
  return values;
}
}  // namespace

ZnLabel::ZnLabel(QWidget* parent) : ZnLabel(QStringLiteral("ZnLabel"), parent) {}

ZnLabel::ZnLabel(const QString& objectName, QWidget* parent) : QLabel(parent) {
  setObjectName(objectName);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Captions show names of files, sources and servers: text, never markup.
  setTextFormat(Qt::PlainText);
}

void ZnLabel::connectClicked(const QObject* receiver, const char* member, Qt::ConnectionType type) {
  connect(this, SIGNAL(clicked()), receiver, member, type);
  m_clickMode = ClickPlain;
}

// The receiver is also the context object: the function runs in its thread, and the connection
// ends when it is destroyed.
void ZnLabel::connectClicked(const QObject* receiver, std::function<void()> function,
                             Qt::ConnectionType type) {
  connect(this, &ZnLabel::clicked, receiver, std::move(function), type);
  m_clickMode = ClickPlain;
}

void ZnLabel::connectDbClicked(const QObject* receiver, const char* member,
                               Qt::ConnectionType type) {
  connect(this, SIGNAL(dbClicked()), receiver, member, type);
  m_clickMode = ClickPlain;
}

void ZnLabel::connectClickedData(const QObject* receiver, const char* member,
                                 Qt::ConnectionType type) {
  connect(this, SIGNAL(clickedData(QVariant)), receiver, member, type);
  m_clickMode = ClickWithData;
}

// Returns whether a signal was sent, so that mousePressEvent knows if it may consume the press or
// must leave it to QLabel.
bool ZnLabel::emitClickedEvent() {
  switch (m_clickMode) {
    case ClickWithData:
      emit clickedData(m_data);
      return true;
    case ClickPlain:
      emit clicked();
      return true;
    default:
      return false;
  }
}

bool ZnLabel::emitDbClickedEvent() {
  switch (m_clickMode) {
    case ClickWithData:
      emit dbClickedData(m_data);
      return true;
    case ClickPlain:
      emit dbClicked();
      return true;
    default:
      return false;
  }
}

void ZnLabel::setType(LabelType type) {
  setTypeProperty(type);
  // Setting the same style again makes Qt polish the label anew, so style sheet rules on the
  // property take effect. The property must already be set by then.
  setStyle(style());
}

void ZnLabel::resetDefaultObjectName() {
  setObjectName(QStringLiteral("ZnLabel"));
}

void ZnLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && emitClickedEvent()) {
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

void ZnLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (emitDbClickedEvent())
    return;
  // QLabel's press handling, not ours, so no second click signal results.
  QLabel::mousePressEvent(event);
}

void ZnLabel::setTypeProperty(LabelType type) {
  const QStringList& values = labelTypeValues();
  // A value without an entry in the list leaves the property as it was.
  if (type < 0 || type >= values.size())
    return;
  setProperty(kColorProperty, values.at(type));
}
