// The main window's command table and the handlers that hand a command to its subsystem.
//
// A command handler is one line: it delegates to the subsystem's command object, which reaches
// the window's state through its host interface (TFormBrowseHost):
//
//   void TFormBrowse::TBSaveClick() { m_editing->save(); }
//
// and its subsystem's register function maps the command to it:
//
//   m_commands.add(TCommand::Save, [this](QAction*) { TBSaveClick(); });
//
// An error a handler does not catch ends in the error box (runCommand); the window stays usable.

#include <QAction>
#include <QGuiApplication>
#include <exception>

#include "app/FormBrowse.h"
#include "editing/ColorCommands.h"
#include "editing/EditSession.h"
#include "editing/GeometryCommands.h"
#include "editing/PreviewCommands.h"
#include "editing/ToolDialogCommands.h"
#include "files/FavoritesCommands.h"
#include "files/FileCommands.h"
#include "files/MoveCopyCommands.h"
#include "files/MultipleCopyCommand.h"
#include "settings/FormSettings.h"
#include "shell/DataFiles.h"
#include "shell/HelpLauncher.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {

// Fills m_commands with a handler for each command, in four groups. buildLayout and buildCommands
// read m_commands.available when they set the starting enabled state of each Favorites button and
// command item, so what is registered at that point decides what starts enabled.
void TFormBrowse::registerCommands() {
  registerBrowseCommands();
  registerEditCommands();
  registerFileCommands();
  registerApplicationCommands();
}

// Sorting, thumbnail size, refresh, zoom, full screen and select-all commands. Every handler here
// except FixedZoom ignores the triggering action.
void TFormBrowse::registerBrowseCommands() {
  using C = TCommand;
  m_commands.add(C::SortName, [this](QAction*) { ItemFNameClick(); });
  m_commands.add(C::SortType, [this](QAction*) { ItemFTypeClick(); });
  m_commands.add(C::SortDate, [this](QAction*) { ItemFDateClick(); });
  m_commands.add(C::SortSize, [this](QAction*) { ItemFSizeClick(); });
  m_commands.add(C::Descend, [this](QAction*) { ItemDescendClick(); });
  m_commands.add(C::SizeSmall, [this](QAction*) { TBSizeSmallClick(); });
  m_commands.add(C::SizeMedium, [this](QAction*) { TBSizeMediumClick(); });
  m_commands.add(C::SizeLarge, [this](QAction*) { TBSizeLargeClick(); });
  // F5 belongs to the "Thumbnails" menu and goes quiet with it.
  m_commands.add(C::Refresh, [this](QAction*) {
    // The guard reads the "TBThumbnails" menu bar item that buildCommands stores in
    // m_menuBarItems. It dereferences that item without a check, so Refresh needs buildCommands to
    // have run. While that menu is disabled, the shortcut does nothing and shows no message.
    if (menuBarItem(QStringLiteral("TBThumbnails"))->isEnabled()) TBRefreshClick();
  });
  m_commands.add(C::ZoomIn, [this](QAction*) { ItemZoomInClick(); });
  m_commands.add(C::ZoomOut, [this](QAction*) { ItemZoomOutClick(); });
  // The only browse command that forwards the triggering QAction, so TBZoomClick can read which
  // item fired it.
  m_commands.add(C::FixedZoom, [this](QAction* sender) { TBZoomClick(sender); });
  m_commands.add(C::CustomZoom, [this](QAction*) { TBCustomZoomClick(); });
  m_commands.add(C::FullScreen, [this](QAction*) { ItemFullScrClick(); });
  m_commands.add(C::SelectAll, [this](QAction*) { PopSelectAllClick(); });
}

void TFormBrowse::registerEditCommands() {
  m_commands.add(TCommand::Save, [this](QAction*) { TBSaveClick(); });
  m_commands.add(TCommand::Undo, [this](QAction*) { TBUndoClick(); });
  m_commands.add(TCommand::Rot270, [this](QAction*) { TBRot270Click(); });
  m_commands.add(TCommand::Rot180, [this](QAction*) { TBRot180Click(); });
  m_commands.add(TCommand::Rot90, [this](QAction*) { TBRot90Click(); });
  m_commands.add(TCommand::FlipHor, [this](QAction*) { TBFlipHorClick(); });
  m_commands.add(TCommand::FlipVer, [this](QAction*) { TBFlipVerClick(); });
  m_commands.add(TCommand::RotCustom, [this](QAction*) { TBRotCustomClick(); });
  m_commands.add(TCommand::Resize, [this](QAction*) { TBResizeClick(); });
  m_commands.add(TCommand::Crop, [this](QAction*) { TBCropClick(); });
  m_commands.add(TCommand::RemoveRedEye, [this](QAction*) { TBRemoveRedEyeClick(); });
  m_commands.add(TCommand::GetRGB, [this](QAction*) { TBGetRGBClick(); });
  m_commands.add(TCommand::AllColorAdjust, [this](QAction*) { TBAllColorAdjustClick(); });
  m_commands.add(TCommand::Contrast, [this](QAction*) { TBContrastClick(); });
  m_commands.add(TCommand::HSV, [this](QAction*) { TBHSVClick(); });
  m_commands.add(TCommand::HSL, [this](QAction*) { TBHSLClick(); });
  m_commands.add(TCommand::RGB, [this](QAction*) { TBRGBClick(); });
  m_commands.add(TCommand::Gamma, [this](QAction*) { TBGammaClick(); });
  m_commands.add(TCommand::Equalize, [this](QAction*) { TBEqualizeClick(); });
  m_commands.add(TCommand::FFT, [this](QAction*) { TBFFTClick(); });
  // The "all effects" command is wired to TBItem1Click, which opens the preview dialog with every
  // effects page.
  m_commands.add(TCommand::AllEffects, [this](QAction*) { TBItem1Click(); });
  m_commands.add(TCommand::BumpMap, [this](QAction*) { TBBumpMapClick(); });
  m_commands.add(TCommand::Lens, [this](QAction*) { TBLensClick(); });
  m_commands.add(TCommand::Wave, [this](QAction*) { TBWaveClick(); });
  m_commands.add(TCommand::Morph, [this](QAction*) { TBMorphClick(); });
  m_commands.add(TCommand::UserFilt, [this](QAction*) { TBUserFiltClick(); });
  m_commands.add(TCommand::SaveAs, [this](QAction*) { PopSaveAsClick(); });
  m_commands.add(TCommand::CopyClip, [this](QAction*) { PopCopyClipClick(); });
  m_commands.add(TCommand::AutoEqualize, [this](QAction*) { TBAutoEqualizeClick(); });
  m_commands.add(TCommand::ConvertTo24Bit, [this](QAction*) { TBConvertto24bitClick(); });
  m_commands.add(TCommand::ConvertToGray, [this](QAction*) { TBConverttograyClick(); });
  m_commands.add(TCommand::ConvertToBWOrdered, [this](QAction*) { TBConvertToBWOrderedClick(); });
  m_commands.add(TCommand::ConvertToBWThreshold, [this](QAction*) { TBConvertToBWThresholdClick(); });
  m_commands.add(TCommand::ConvertToBWFloydSteinberg, [this](QAction*) { TBConvertToBW_FloydSteinbergClick(); });
  m_commands.add(TCommand::Negative, [this](QAction*) { TBNegativeClick(); });
}

// File commands. The favorites pair Open/Save is also run by the Favorites tab's buttons, which
// pass a null sender.
void TFormBrowse::registerFileCommands() {
  // Each file command registers here as it is built.
  m_commands.add(TCommand::MultipleCopy, [this](QAction*) { PopMultipleCopyClick(); });
  m_commands.add(TCommand::Favorites, [this](QAction*) { ItemFavoritesClick(); });
  m_commands.add(TCommand::FavoritesOpen, [this](QAction*) { BitBtnOpenClick(); });
  m_commands.add(TCommand::FavoritesSave, [this](QAction*) { BtnSaveClick(); });
  m_commands.add(TCommand::Rename, [this](QAction*) { ItemRenameClick(); });
  m_commands.add(TCommand::Delete, [this](QAction*) { ItemDeleteClick(); });
  m_commands.add(TCommand::Email, [this](QAction*) { ItemEmailClick(); });
  m_commands.add(TCommand::Info, [this](QAction*) { ItemInfoClick(); });
  m_commands.add(TCommand::Move, [this](QAction*) { ItemMoveClick(); });
  m_commands.add(TCommand::Copy, [this](QAction*) { ItemCopyClick(); });
}

// Application-level commands: settings, help and exit.
void TFormBrowse::registerApplicationCommands() {
  m_commands.add(TCommand::Settings, [this](QAction*) { ItemSettingsClick(); });
  m_commands.add(TCommand::Help, [this](QAction*) { ItemHelpClick(); });
  m_commands.add(TCommand::Exit, [this](QAction*) { ItemExitClick(); });
}

// Unwraps a command item to its command; menu and toolbar actions enter through this overload.
void TFormBrowse::runCommand(const TCommandItem& item, QAction* sender) { runCommand(item.command, sender); }

// Every command dispatch passes through here. A std::exception thrown by a handler is shown in the
// error box with this window as parent. Anything not derived from std::exception still propagates
// to the caller.
void TFormBrowse::runCommand(TCommand command, QAction* sender) {
  try {
    // m_commands.run looks up the handler registered for the command and passes the sender on to
    // it.
    m_commands.run(command, sender);
  } catch (const std::exception& e) {
    messages().error(this, QString::fromStdString(e.what()));
  }
}

// ---- editing ------------------------------------------------------------------------------------

void TFormBrowse::TBSaveClick() { m_editing->save(); }
// Undo is delegated to the edit session. Its menu item starts disabled and is re-enabled when the
// Edit menu opens (see buildCommands).
void TFormBrowse::TBUndoClick() { m_editing->undo(); }
// Fixed rotations pass the angle in degrees: 270, 180 or 90.
void TFormBrowse::TBRot270Click() { m_editing->rotate(270); }
void TFormBrowse::TBRot180Click() { m_editing->rotate(180); }
void TFormBrowse::TBRot90Click() { m_editing->rotate(90); }
void TFormBrowse::TBFlipHorClick() { m_editing->flip(fdHorizontal); }
void TFormBrowse::TBFlipVerClick() { m_editing->flip(fdVertical); }
void TFormBrowse::PopSaveAsClick() { m_editing->saveAs(); }
void TFormBrowse::PopCopyClipClick() { m_editing->copyToClipboard(); }
void TFormBrowse::TBFilePopup() { m_editing->filePopup(); }
void TFormBrowse::TBEditPopup() { m_editing->editPopup(); }
// Custom rotation opens the preview dialog on its single rotate page, instead of rotating directly
// like the fixed angles.
void TFormBrowse::TBRotCustomClick() { m_previews->DoPreviews({peRotate}); }
void TFormBrowse::TBResizeClick() { m_geometry->resize(); }
void TFormBrowse::TBCropClick() { m_geometry->crop(); }
void TFormBrowse::TBAutoEqualizeClick() { m_color->autoEqualize(); }
void TFormBrowse::TBConvertto24bitClick() { m_color->convertTo24Bit(); }
void TFormBrowse::TBConverttograyClick() { m_color->convertToGray(); }
void TFormBrowse::TBConvertToBWOrderedClick() { m_color->convertToBWOrdered(); }
void TFormBrowse::TBConvertToBWThresholdClick() { m_color->convertToBWThreshold(); }
void TFormBrowse::TBConvertToBW_FloydSteinbergClick() { m_color->convertToBWFloydSteinberg(); }
void TFormBrowse::TBNegativeClick() { m_color->negative(); }
void TFormBrowse::TBRemoveRedEyeClick() { m_toolDialogs->removeRedEye(); }
void TFormBrowse::TBGetRGBClick() { m_toolDialogs->getRGBChannels(); }
// Opens the preview dialog with all the colour-adjust pages together; the single-page commands
// below pass one page each.
void TFormBrowse::TBAllColorAdjustClick() { m_previews->DoPreviews(IEAllColorAdjustPages()); }
void TFormBrowse::TBContrastClick() { m_previews->DoPreviews({peContrast}); }
void TFormBrowse::TBHSVClick() { m_previews->DoPreviews({peHSV}); }
void TFormBrowse::TBHSLClick() { m_previews->DoPreviews({peHSL}); }
void TFormBrowse::TBRGBClick() { m_previews->DoPreviews({peRGB}); }
void TFormBrowse::TBGammaClick() { m_previews->DoPreviews({peGamma}); }
void TFormBrowse::TBEqualizeClick() { m_previews->DoPreviews({peEqualize}); }
void TFormBrowse::TBFFTClick() { m_previews->DoPreviews({peFFT}); }
void TFormBrowse::TBItem1Click() { m_previews->DoPreviews(IEAllEffectsPages()); }
void TFormBrowse::TBBumpMapClick() { m_previews->DoPreviews({peBumpMap}); }
void TFormBrowse::TBLensClick() { m_previews->DoPreviews({peLens}); }
void TFormBrowse::TBWaveClick() { m_previews->DoPreviews({peWave}); }
void TFormBrowse::TBMorphClick() { m_previews->DoPreviews({peMorph}); }
void TFormBrowse::TBUserFiltClick() { m_previews->DoPreviews({peUserFilt}); }
// The pending brightness and contrast edits for the given thumbnail indices are written while
// activation is held. This keeps the folder from changing under the files being written.
void TFormBrowse::SavePendingFastEdits(const std::vector<int>& indices) {
  holdingActivation([&] { m_editing->savePendingFastEdits(indices); });
}

// Returns whether the edit session withheld the key. The current mouse buttons are read at this
// moment and passed along, and the event source is not used.
bool TFormBrowse::FormKeyDown(QObject*, int key, Qt::KeyboardModifiers shift) {
  bool withheld = false;
  holdingActivation([&] { withheld = m_editing->keyDown(key, shift, QGuiApplication::mouseButtons()); });
  return withheld;
}

// Unsaved changes are settled while activation is held, so a folder change asked for during the
// question waits until it is answered.
void TFormBrowse::settleUnsavedChanges(TUnsavedContext context) {
  holdingActivation([&] { m_editing->settleUnsavedChanges(context); });
}

// Re-entrant: only the outermost call owns m_settling. For example, if SavePendingFastEdits runs
// inside ItemDeleteClick, the inner call sees m_settling already true, runs its step and returns.
// Only the outer call later clears the flag and runs a pending FormActivate once.
void TFormBrowse::holdingActivation(const std::function<void()>& step) {
  // While a question is open or a batch runs the window must not move to another folder: they act
  // on the files shown now. An activation asked for meanwhile runs once the step is done.
  const bool outer = !m_settling;
  m_settling = true;
  try {
    step();
  } catch (...) {
    if (outer) m_settling = false;
    throw;
  }
  // Nested calls leave both flags for the outermost call to handle.
  if (!outer) return;
  // m_settling is cleared before FormActivate, so the deferred activation runs with the window no
  // longer settling.
  m_settling = false;
  // The pending flag is reset before FormActivate, so the deferred activation runs exactly once.
  if (m_activationPending) {
    m_activationPending = false;
    FormActivate();
  }
}

// ---- files ------------------------------------------------------------------------------------------

void TFormBrowse::PopMultipleCopyClick() {
  // Multiple copy runs as a batch over the current files, so activation is held for its whole run.
  holdingActivation([&] { m_multipleCopy->multipleCopy(); });
}
// The favorites commands are not wrapped in holdingActivation.
void TFormBrowse::ItemFavoritesClick() { m_favorites->addOrRemove(); }
void TFormBrowse::BitBtnOpenClick() { m_favorites->open(); }
void TFormBrowse::BtnSaveClick() { m_favorites->save(); }

// ---- files ----------------------------------------------------------------------------------------

// The window moves nowhere while a file command's dialogs and questions come and go: the command
// acts on the files selected when it began.
void TFormBrowse::ItemRenameClick() {
  // Rename, delete, info, move and copy are held. Email is not.
  holdingActivation([&] { m_files->rename(); });
}
void TFormBrowse::ItemDeleteClick() {
  holdingActivation([&] { m_files->deleteSelected(); });
}
// Email runs without holdingActivation.
void TFormBrowse::ItemEmailClick() { m_files->email(); }
void TFormBrowse::ItemInfoClick() {
  holdingActivation([&] { m_files->info(); });
}
void TFormBrowse::ItemMoveClick() {
  // Captures only this; this has the same effect as the [&] captures above, since the step uses
  // nothing else.
  holdingActivation([this] { m_moveCopy->move(); });
}
void TFormBrowse::ItemCopyClick() {
  holdingActivation([this] { m_moveCopy->copy(); });
}

// ---- application ----------------------------------------------------------------------------------

void TFormBrowse::ItemHelpClick() { ShowHelpTopic(QStringLiteral("browsewindow.htm"), this, &LangChanger1); }

// Settings is copied before the dialog so that, on OK, applySettings gets only the difference
// between the old and edited values. The preview's current size is passed to the dialog as well.
void TFormBrowse::ItemSettingsClick() {
  const pictaro::Settings before = Settings;
  const bool ok = TFormSettings::runSettings(this, LangChanger1, languageFilePath(QString::fromStdString(LanguageFile)),
                                             Settings, ImageView1->size());
  // When the dialog is not confirmed, applySettings is skipped.
  if (ok) applySettings(settingsChanges(before, Settings));
  // Only now does the window count as active again: its activation steps see the applied settings.
  modalClosed();
}

}  // namespace pictaro
