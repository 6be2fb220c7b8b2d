/*
 * Keeps the registered edit targets by form name, and one panel editor, in function-local statics
 * built at first use. Registering again replaces what was there, since insert overwrites the key.
 */
#include "app/EditOptions.h"

#include <QHash>

namespace {

QHash<QString, EditTarget>& Targets() {
    static QHash<QString, EditTarget> targets;
    return targets;
}

PanelEditor& Panels() {
    static PanelEditor editor;
    return editor;
}

}  // namespace

void RegisterEditTarget(const QString& formName, EditTarget target) { Targets().insert(formName, std::move(target)); }

EditTarget RegisteredEditTarget(const QString& formName) { return Targets().value(formName); }

void RegisterPanelEditor(PanelEditor editor) { Panels() = std::move(editor); }

const PanelEditor& RegisteredPanelEditor() { return Panels(); }
