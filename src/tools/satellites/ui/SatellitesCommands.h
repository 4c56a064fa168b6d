#pragma once
// The three satellites.xml commands of the Tools menu, each one call for the window's command
// table: update, clear, and the editor.
#include <memory>

#include "Config.h"
#include "FileSet.h"
#include "SatXmlUpdate.h"
#include "Translate.h"
#include "UiPort.h"

class QWidget;

namespace kestrova::ui {

class TFormEditSatXML;

SatXmlCommandOptions SatXmlOptionsOf(const Config& config);

// "Update satellites.xml (add new entries from services)" (fmUpdSatXML).
void runUpdateSatXML(QWidget* parent, FileSet& set, const Config& config, UiPort& ui);
// "Clear satellites.xml (leave satellites for current services)" (fmClearSatXML).
void runClearSatXML(QWidget* parent, FileSet& set, const Config& config, UiPort& ui);

// The editor on Dir's satellites.xml, read and ready to show; nullptr (after its box) when the
// file is missing or refused.
std::unique_ptr<TFormEditSatXML> makeSatXmlEditor(QWidget* parent, FileSet& set, const Config& config,
                                                  UiPort& ui, const Translator& translator);
// "Edit satellites.xml..." (fmEditSatXML): the editor, shown modally.
void runEditSatXML(QWidget* parent, FileSet& set, const Config& config, UiPort& ui,
                   const Translator& translator);

}  // namespace kestrova::ui
