/*
 * Loads translations and the style sheet from folders below ZnUI::appDir() into the running
 * application. Both functions return without a change when there is no suitable application object
 * or the folder or file cannot be found.
 */
#include "ZnUILoaders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTextCodec>
#include <QTextStream>
#include <QTranslator>

#include "ZnUIAppDir.h"

namespace {
// The translators the last loadTranslator call installed. They are children
// of the application object, so the list must not outlive them blindly.
QList<QPointer<QTranslator>>& installedTranslators() {
  static QList<QPointer<QTranslator>> translators;
  return translators;
}
}  // namespace

void loadTranslator(const QString& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return;
  const QString name =
      language.isEmpty() ? QLocale::languageToString(QLocale::system().language()) : language;
  const QDir folder(ZnUI::appDir() + QStringLiteral("/language/") + name);
  if (!folder.exists())
    return;

  // Old translators go only after the folder check, so an unknown language keeps the present one.
  auto& translators = installedTranslators();
  for (const QPointer<QTranslator>& translator : translators) {
    if (!translator)
      continue;
    QCoreApplication::removeTranslator(translator);
    delete translator.data();
  }
  translators.clear();

  const QStringList files =
      folder.entryList({QStringLiteral("*.qm")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  auto* translator = new QTranslator(app);
  for (const QString& file : files) {
    if (!translator->load(file, folder.path()))
      continue;  // try the same object on the next file
    translators.append(translator);
    // Qt searches the translator installed last first, so for a text found in two files the later
    // file name wins.
    QCoreApplication::installTranslator(translator);
    translator = new QTranslator(app);
  }
  // One spare object is left over after the loop, never installed.
  delete translator;
}

void loadStyleSheet(const QString& name) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app)
    return;
  const QString fileName = name.isEmpty() ? QStringLiteral("default.qss") : name;
  QFile file(ZnUI::appDir() + QStringLiteral("/qss/") + fileName);
  if (!file.open(QIODevice::ReadOnly))
    return;
  QTextStream stream(&file);
  stream.setCodec(QTextCodec::codecForLocale());
  app->setStyleSheet(stream.readAll());
}
