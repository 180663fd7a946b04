#pragma once

// Qt on Linux names a combo box after its current text and leaves its real name to a label
// relation; the window's one label serves two boxes, so that relation cannot name them. Once
// installed, a combo box that has an accessible name is exposed under that name, with its text
// as its value and (unless it has one of its own) its description, and the item it shows
// selected in its list; one without a name is named by its text, as before.
void InstallComboBoxAccessible();
