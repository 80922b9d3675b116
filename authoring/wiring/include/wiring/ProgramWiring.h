// The services the program installs at start-up between its editors'
// folders: the setup editors for the 3D layout host, the schematic editor's
// dialogs and script look-up for the level view and the 3D layout host, and
// the parameter dialog
// for the setup views' attribute page, and the maker of list graphic
// items. They are installed by the library's
// static construction; InstallProgramWiring installs them again (a test
// that replaced one puts them back).
#pragma once

class CUIKBehaviorHostServices;
class LevelViewServices;
class QzParameterOut;

void InstallProgramWiring();
// What is installed.
LevelViewServices* GetProgramLevelServices();
CUIKBehaviorHostServices* GetProgramBehaviorServices();
// The attribute page's double click: the modal "Edit parameter" dialog on
// the parameter, its name hidden and its type shown as text.
void EditAttributeParameter(QzParameterOut* parameter);
