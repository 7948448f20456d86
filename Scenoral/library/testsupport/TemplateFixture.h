#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

// Template files for the library's tests: a container whose document holds
// one page object per (name, colour), each with a thumbnail of that colour
// (an invalid colour: no thumbnail) and no layers.
namespace TemplateFixture {

using Page = QPair<QString, QColor>;

bool Write(const QString& path, const QList<Page>& pages);
// Creates root/<category>/ and writes each template name there, one page
// named after the template.
bool WriteCategory(const QString& root, const QString& category, const QStringList& names);

}  // namespace TemplateFixture
