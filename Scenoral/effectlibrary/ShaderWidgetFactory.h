#pragma once

#include <QJsonObject>
#include <QVector>

class ShaderBaseWidget;

// The nineteen panels of the shader list, indexed by entry number, each with
// its entry's defaults; made without a parent, owned by the caller.
QVector<ShaderBaseWidget*> CreateShaderWidgets();

// The panel of the object's "shader_type", given the object and shown from
// it. A type outside the list picks entry 0, which leaves the object alone.
ShaderBaseWidget* SelectShaderWidget(const QVector<ShaderBaseWidget*>& panels,
                                     const QJsonObject& shader);
