// The controls of the sound properties dialog (template 696): their ids,
// their places on the 830 x 350 page and the value lines' ranges.
#pragma once

#include <cstdint>
#include <string>

#include "win/windows.h"

namespace sounddlg {

enum : UINT {
    kFileChooser = 1353,
    kFileName = 1354,
    kSamplingRate = 1252,
    kSampleSize = 1250,
    kChannels = 1253,
    kDuration = 1251,
    kStreamed = 1278,
    kBackground = 1261,
    kPoint = 1262,
    kCone = 1345,
    kMono = 1303,
    kOcclusions = 1266,
    kReflections = 1267,
    kLoop = 1276,
    kCanBeRestarted = 1349,
    kNoDuplicate = 1351,
    kPlayPause = 1279,
    kStop = 1281,
    kPicker = 1343,
    kEntityList = 1344,
    kMuteAfterMax = 1301,
    kRelativeToListener = 1341,
    kListenerDistance = 1358,
    kSoundPosition = 1360,
    kSoundOrientation = 1362,
    // edits of the value lines
    kPriority = 1317,
    kGain = 1321,
    kPitch = 1323,
    kPan = 1322,
    kAttenuation = 1318,
    kDoppler = 1319,
    kEqualization = 1320,
    kMinimum = 1327,
    kMaximum = 1328,
    kInsideAngle = 1324,
    kOutsideAngle = 1325,
    kOutsideGain = 1326,
    // coordinate edits
    kPositionX = 1305,
    kPositionY = 1307,
    kPositionZ = 1308,
    kDirectionX = 1309,
    kDirectionY = 1310,
    kDirectionZ = 1311,
    // captions of what the groups show and hide
    kTitle3D = 1289,
    kTitleDistances = 1297,
    kTitleCone = 1293,
    kLine3DLeft = 1287,
    kLine3DRight = 1348,
};

// A value line: caption, edit, the line under the edit and the slider.
struct ValueLine {
    UINT edit, slider, line, caption;
    float minimum, maximum;
    bool clamp;
    int x, y;
};
inline constexpr ValueLine kValueLines[] = {
    {kPriority, 1100, 1329, 1273, 0.0f, 1.0f, true, 235, 45},
    {kAttenuation, 1101, 1330, 1277, 0.0f, 2.0f, false, 435, 45},
    {kDoppler, 1102, 1331, 1283, 0.5f, 2.0f, true, 435, 90},
    {kEqualization, 1103, 1332, 1284, 0.0f, 1.0f, true, 435, 135},
    {kGain, 1104, 1333, 1285, 0.0f, 1.0f, true, 235, 195},
    {kPan, 1105, 1334, 1286, -1.0f, 1.0f, true, 235, 285},
    {kPitch, 1106, 1335, 1288, 0.5f, 2.0f, true, 235, 240},
    {kMinimum, 1107, 1339, 1298, 0.0f, 5000.0f, false, 645, 65},
    {kMaximum, 1108, 1340, 1299, 0.0f, 5000.0f, false, 645, 130},
    {kInsideAngle, 1109, 1336, 1294, 0.0f, 180.0f, true, 645, 215},
    {kOutsideAngle, 1110, 1337, 1295, 0.0f, 180.0f, true, 645, 260},
    {kOutsideGain, 1111, 1338, 1296, 0.0f, 1.0f, true, 645, 305},
};

// The owner-drawn buttons, in the order of the dialog's members.
inline constexpr UINT kButtons[] = {
    kStreamed,       kBackground,  kPoint,     kCone, kMono,   kOcclusions,  kReflections,  kLoop,
    kCanBeRestarted, kNoDuplicate, kPlayPause, kStop, kPicker, kFileChooser, kMuteAfterMax, kRelativeToListener};
// The check boxes and radio buttons among them.
inline constexpr UINT kBoxes[] = {kStreamed, kPoint, kBackground,         kReflections,    kOcclusions,  kMuteAfterMax,
                                  kLoop,     kMono,  kRelativeToListener, kCanBeRestarted, kNoDuplicate, kCone};
// The edits, in the order of the dialog's members: the value lines', then
// the coordinates'.
inline constexpr UINT kEdits[] = {kPriority,  kAttenuation, kDoppler,   kEqualization, kGain,         kPan,
                                  kPitch,     kMinimum,     kMaximum,   kInsideAngle,  kOutsideAngle, kOutsideGain,
                                  kPositionX, kPositionY,   kPositionZ, kDirectionX,   kDirectionY,   kDirectionZ};

// A place: control id, left, top, width, height.
struct Place {
    UINT id;
    int x, y, width, height;
};

// The 42 captions and group titles (UI font 1).
inline constexpr UINT kCaptions[] = {1257, 1302, 1255, 1258, 1256, 1275, 1264, 1265, 1346, 1304, 1268,
                                     1269, 1273, 1274, 1350, 1352, 1285, 1288, 1286, 1277, 1283, 1284,
                                     1290, 1291, 1292, 1357, 1359, 1361, 1298, 1299, 1300, 1342, 1294,
                                     1295, 1296, 1259, 1263, 1271, 1280, 1289, 1297, 1293};

// The text printf makes of the format and arguments, however long.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A value as the dialog's edits show it: two decimals.
std::string FormatTwoDecimals(float value);

}  // namespace sounddlg
