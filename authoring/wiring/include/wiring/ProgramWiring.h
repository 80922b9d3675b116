// The services the program installs at start-up between its editors'
// folders: the setup editors for the 3D layout host, the schematic editor's
// dialogs and script look-up for the level view and the 3D layout host, the
// parameter dialog for the setup views' attribute page, the makers of list
// and menu-button graphic items, and the editors' hooks (InstallEditorHooks). They are
// installed by the library's static construction; InstallProgramWiring
// installs them again (a test that replaced one puts them back).
#pragma once

class CUIKBehaviorHostServices;
class LevelViewServices;
class QzParameterOut;

void InstallProgramWiring();
// The preferences window's colour box, the parameters dialog of a behavior
// added from the 3D layout, the link delay dialogs, and the graph model's
// questions to the application (the version prompt, the reset state, trace
// mode).
void InstallEditorHooks();
// What is installed.
LevelViewServices* GetProgramLevelServices();
CUIKBehaviorHostServices* GetProgramBehaviorServices();
// The attribute page's double click: the modal "Edit parameter" dialog on
// the parameter, its name hidden and its type shown as text.
void EditAttributeParameter(QzParameterOut* parameter);
