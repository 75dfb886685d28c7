#include "app/Tclass_ctr_form.h"

#include "app/TclassNameChange.h"
#include "data/RuntimeSettings.h"

Tclass_ctr_form::Dispatch Tclass_ctr_form::Begin(const QString& actionName) {
    RuntimeSettings& s = RuntimeSettings::instance();
    const TclassNameChange& registry = TclassNameChange::instance();
    s.previousFormKind = s.formKind;
    s.formKind = registry.FormKind(actionName);
    s.formCaption = registry.Caption(actionName);

    Dispatch d;
    d.formKind = s.formKind;
    d.caption = s.formCaption;
    d.statusText = statusPrefix() + d.caption;
    // The basic settings and the about window carry titles of their own.
    if (d.formKind != KindBasicSettings && d.formKind != KindAbout)
        d.windowTitle = d.caption;
    return d;
}

void Tclass_ctr_form::End() {
    RuntimeSettings& s = RuntimeSettings::instance();
    s.formKind = s.previousFormKind;
}

Tclass_ctr_form::Dispatch Tclass_ctr_form::BeginClose() {
    RuntimeSettings& s = RuntimeSettings::instance();
    // The small dialog sets the kind back to this one when it goes.
    s.previousFormKind = s.formKind;
    s.formKind = KindBackup;
    s.formCaption = QStringLiteral("数据备份");
    Dispatch d;
    d.formKind = s.formKind;
    d.caption = s.formCaption;
    d.statusText = statusPrefix() + d.caption;
    d.windowTitle = d.caption;
    return d;
}
