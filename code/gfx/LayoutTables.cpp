// The layout tables of both screens: rectangles, pairs and picture paths by element id.
// Class 1 is the 1024 x 768 point screen, class 0 the 1366 x 1024 point screen.
#include "gfx/LayoutTables.h"

// Rows are indexed by position, so each row's id is its place in the list and the trailing number
// is only a label; deleting or inserting a row shifts every later id. A {} row has present false
// and layoutTableRect returns false for it. Rows with zero width and height, such as ids 1 to 6 at
// (6, 39), still count as present, though Layout::rect cannot tell them from a missing row.
// Origins may be negative: id 139 starts at x -74. Id 29's 628 x 361 is the denominator of
// padScale's ratios.
const LayoutRectEntry kLayoutRectsSmall[kLayoutIds] = {
    {},  // 0
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 1
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 2
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 3
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 4
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 5
    {true, 6.0f, 39.0f, 0.0f, 0.0f},  // 6
    {},  // 7
    {true, 22.0f, 0.0f, 701.0f, 492.0f},  // 8
    {},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {},  // 17
    {true, 43.0f, 458.0f, 229.0f, 32.0f},  // 18
    {},  // 19
    {true, 183.0f, 7.0f, 42.0f, 17.0f},  // 20
    {true, 559.0f, 458.0f, 145.0f, 32.0f},  // 21
    {},  // 22
    {true, 96.0f, 7.0f, 42.0f, 17.0f},  // 23
    {},  // 24
    {},  // 25
    {},  // 26
    {true, 0.0f, 32.0f, 700.0f, 453.0f},  // 27
    {},  // 28
    {true, 38.0f, 40.0f, 628.0f, 361.0f},  // 29
    {},  // 30
    {},  // 31
    {},  // 32
    {true, 39.0f, 27.0f, 0.0f, 0.0f},  // 33
    {true, 28.0f, 107.0f, 67.0f, 67.0f},  // 34
    {true, 28.0f, 214.0f, 67.0f, 67.0f},  // 35
    {true, 28.0f, 321.0f, 67.0f, 67.0f},  // 36
    {true, 39.0f, 27.0f, 0.0f, 0.0f},  // 37
    {true, 28.0f, 107.0f, 67.0f, 67.0f},  // 38
    {true, 39.0f, 216.0f, 44.0f, 44.0f},  // 39
    {true, 39.0f, 282.0f, 0.0f, 0.0f},  // 40
    {true, 39.0f, 351.0f, 0.0f, 0.0f},  // 41
    {true, 28.0f, 43.0f, 67.0f, 67.0f},  // 42
    {true, 28.0f, 150.0f, 67.0f, 67.0f},  // 43
    {true, 28.0f, 257.0f, 67.0f, 67.0f},  // 44
    {true, 40.0f, 350.0f, 44.0f, 44.0f},  // 45
    {},  // 46
    {},  // 47
    {true, 63.0f, 176.0f, 32.0f, 32.0f},  // 48
    {true, 39.0f, 27.0f, 0.0f, 0.0f},  // 49
    {true, 39.0f, 105.0f, 0.0f, 0.0f},  // 50
    {true, 39.0f, 185.0f, 0.0f, 0.0f},  // 51
    {true, 10.0f, 277.0f, 0.0f, 0.0f},  // 52
    {true, 66.0f, 277.0f, 0.0f, 0.0f},  // 53
    {true, 39.0f, 350.0f, 0.0f, 0.0f},  // 54
    {true, 28.0f, 214.0f, 67.0f, 67.0f},  // 55
    {true, 28.0f, 321.0f, 67.0f, 67.0f},  // 56
    {true, 11.0f, 126.0f, 42.0f, 42.0f},  // 57
    {true, 39.0f, 50.0f, 42.0f, 42.0f},  // 58
    {true, 70.0f, 126.0f, 42.0f, 42.0f},  // 59
    {true, 39.0f, 27.0f, 0.0f, 0.0f},  // 60
    {true, 28.0f, 107.0f, 67.0f, 67.0f},  // 61
    {true, 28.0f, 214.0f, 67.0f, 67.0f},  // 62
    {true, 28.0f, 321.0f, 67.0f, 67.0f},  // 63
    {},  // 64
    {},  // 65
    {},  // 66
    {},  // 67
    {},  // 68
    {},  // 69
    {},  // 70
    {},  // 71
    {},  // 72
    {},  // 73
    {},  // 74
    {},  // 75
    {},  // 76
    {true, 238.0f, 520.0f, 583.0f, 31.0f},  // 77
    {true, 21.0f, 553.0f, 0.0f, 0.0f},  // 78
    {},  // 79
    {},  // 80
    {true, 29.0f, 563.0f, 895.0f, 190.0f},  // 81
    {true, 135.0f, 563.0f, 789.0f, 190.0f},  // 82
    {true, 60.0f, 71.0f, 629.0f, 367.0f},  // 83
    {true, 0.0f, 0.0f, 629.0f, 367.0f},  // 84
    {true, 0.0f, 1.0f, 623.0f, 35.0f},  // 85
    {true, 107.0f, 18.0f, 64.0f, 32.0f},  // 86
    {true, 390.0f, 18.0f, 64.0f, 32.0f},  // 87
    {true, 536.0f, 3.0f, 40.0f, 28.0f},  // 88
    {true, 580.0f, 3.0f, 40.0f, 28.0f},  // 89
    {true, 0.0f, 36.0f, 306.0f, 327.0f},  // 90
    {true, 318.0f, 36.0f, 306.0f, 327.0f},  // 91
    {true, 0.0f, 32.0f, 700.0f, 453.0f},  // 92
    {true, 38.0f, 39.0f, 378.0f, 361.0f},  // 93
    {true, 418.0f, 42.0f, 245.0f, 357.0f},  // 94
    {true, 3.0f, 35.0f, 700.0f, 453.0f},  // 95
    {},  // 96
    {true, 48.0f, 45.0f, 229.0f, 109.0f},  // 97
    {true, 48.0f, 161.0f, 229.0f, 109.0f},  // 98
    {true, 48.0f, 277.0f, 229.0f, 109.0f},  // 99
    {true, 0.0f, 0.0f, 229.0f, 109.0f},  // 100
    {true, 48.0f, 45.0f, 598.0f, 341.0f},  // 101
    {true, 283.0f, 45.0f, 363.0f, 110.0f},  // 102
    {true, 40.0f, 22.0f, 52.0f, 52.0f},  // 103
    {true, 130.0f, 50.0f, 0.0f, 0.0f},  // 104
    {true, 205.0f, 22.0f, 52.0f, 52.0f},  // 105
    {true, 301.0f, 50.0f, 0.0f, 0.0f},  // 106
    {},  // 107
    {},  // 108
    {},  // 109
    {},  // 110
    {true, 284.0f, 162.0f, 384.0f, 223.0f},  // 111
    {true, 39.0f, 98.0f, 52.0f, 52.0f},  // 112
    {true, 155.0f, 98.0f, 52.0f, 52.0f},  // 113
    {true, 10.0f, 36.0f, 108.0f, 32.0f},  // 114
    {true, 127.0f, 36.0f, 108.0f, 32.0f},  // 115
    {true, 244.0f, 36.0f, 108.0f, 32.0f},  // 116
    {},  // 117
    {},  // 118
    {},  // 119
    {true, 0.0f, 32.0f, 700.0f, 453.0f},  // 120
    {},  // 121
    {true, 59.0f, 56.0f, 129.0f, 43.0f},  // 122
    {true, 559.0f, 56.0f, 84.0f, 44.0f},  // 123
    {true, 62.0f, 129.0f, 600.0f, 200.0f},  // 124
    {true, 51.0f, 338.0f, 120.0f, 32.0f},  // 125
    {true, 147.0f, 338.0f, 120.0f, 32.0f},  // 126
    {true, 550.0f, 338.0f, 120.0f, 32.0f},  // 127
    {true, 215.0f, 57.0f, 0.0f, 0.0f},  // 128
    {},  // 129
    {},  // 130
    {true, 0.0f, 32.0f, 700.0f, 453.0f},  // 131
    {},  // 132
    {true, 38.0f, 40.0f, 628.0f, 361.0f},  // 133
    {},  // 134
    {},  // 135
    {},  // 136
    {},  // 137
    {},  // 138
    {true, -74.0f, 0.0f, 120.0f, 64.0f},  // 139
    {},  // 140
    {},  // 141
    {},  // 142
    {},  // 143
    {true, 0.0f, 0.0f, 493.0f, 0.0f},  // 144
    {true, 45.0f, 2.0f, 467.0f, 4.0f},  // 145
    {true, 546.0f, 2.0f, 92.0f, 4.0f},  // 146
    {true, 45.0f, -27.0f, 500.0f, 58.0f},  // 147
    {},  // 148
    {true, 0.0f, 296.0f, 628.0f, 52.0f},  // 149
    {},  // 150
    {true, 105.0f, 0.0f, 468.0f, 367.0f},  // 151
    {},  // 152
    {true, 561.0f, -1.0f, 42.0f, 42.0f},  // 153
    {true, 339.0f, -1.0f, 42.0f, 42.0f},  // 154
    {true, 389.0f, 1.0f, 84.0f, 44.0f},  // 155
    {true, 481.0f, 10.0f, 0.0f, 0.0f},  // 156
    {},  // 157
    {},  // 158
    {true, 160.0f, 150.0f, 428.0f, 167.0f},  // 159
    {true, 82.0f, 73.0f, 584.0f, 361.0f},  // 160
    {true, 171.0f, 73.0f, 363.0f, 361.0f},  // 161
    {true, 0.0f, 32.0f, 700.0f, 453.0f},  // 162
    {true, 41.0f, 40.0f, 200.0f, 80.0f},  // 163
    {true, 238.0f, 30.0f, 450.0f, 370.0f},  // 164
    {true, 238.0f, 30.0f, 450.0f, 370.0f},  // 165
    {true, 238.0f, 30.0f, 450.0f, 370.0f},  // 166
    {true, 238.0f, 30.0f, 450.0f, 370.0f},  // 167
    {},  // 168
    {},  // 169
    {},  // 170
    {},  // 171
    {},  // 172
    {},  // 173
    {},  // 174
    {},  // 175
    {},  // 176
    {},  // 177
    {},  // 178
    {},  // 179
    {},  // 180
    {},  // 181
    {},  // 182
    {},  // 183
    {},  // 184
    {},  // 185
    {},  // 186
    {true, 10.0f, 57.0f, 194.0f, 102.0f},  // 187
    {true, 148.0f, 18.0f, 68.0f, 40.0f},  // 188
    {true, 56.0f, 42.0f, 32.0f, 32.0f},  // 189
    {true, 10.0f, 197.0f, 194.0f, 102.0f},  // 190
    {true, 148.0f, 159.0f, 68.0f, 40.0f},  // 191
    {true, 56.0f, 182.0f, 32.0f, 32.0f},  // 192
    {true, 211.0f, 55.0f, 86.0f, 40.0f},  // 193
    {true, 267.0f, 368.0f, 98.0f, 48.0f},  // 194
    {},  // 195
    {},  // 196
    {},  // 197
    {},  // 198
    {},  // 199
    {},  // 200
    {},  // 201
    {true, 235.0f, 205.5f, 172.0f, 141.0f},  // 202
    {},  // 203
    {},  // 204
    {},  // 205
    {},  // 206
    {},  // 207
    {},  // 208
    {},  // 209
    {},  // 210
    {},  // 211
    {true, 37.0f, 264.0f, 140.0f, 40.0f},  // 212
    {true, 241.0f, 264.0f, 140.0f, 40.0f},  // 213
    {true, 103.0f, 323.0f, 0.0f, 0.0f},  // 214
    {true, 312.0f, 343.0f, 0.0f, 0.0f},  // 215
    {},  // 216
    {},  // 217
    {},  // 218
    {},  // 219
};

// Pairs by element id; the ids with a pair here have no rectangle in the small rect table, such as
// 7 and 9. The On and Off pictures of one button sit at the same pair: ids 169 and 170 are both
// (9, 305), as are 175 and 176 at (206, 131). The background ids 168, 195, 203 and 216 all hold
// (-210, 0). Values may be fractional: id 46 is (938.5, 88.5). Ids 64 to 75 alternate between (28,
// 14) and (28, 26).
const LayoutPointEntry kLayoutPointsSmall[kLayoutIds] = {
    {},  // 0
    {},  // 1
    {},  // 2
    {},  // 3
    {},  // 4
    {},  // 5
    {},  // 6
    {true, 0.0f, 30.0f},  // 7
    {},  // 8
    {true, 10.0f, 7.0f},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {true, 28.0f, 525.0f},  // 17
    {},  // 18
    {true, 54.0f, 18.0f},  // 19
    {},  // 20
    {},  // 21
    {true, 40.0f, 18.0f},  // 22
    {},  // 23
    {true, 946.0f, 532.0f},  // 24
    {true, 946.0f, 612.0f},  // 25
    {true, 946.0f, 692.0f},  // 26
    {},  // 27
    {true, 28.0f, 30.0f},  // 28
    {},  // 29
    {true, 65.0f, 253.0f},  // 30
    {true, -5.0f, 0.0f},  // 31
    {true, 61.0f, 72.0f},  // 32
    {},  // 33
    {},  // 34
    {},  // 35
    {},  // 36
    {},  // 37
    {},  // 38
    {},  // 39
    {},  // 40
    {},  // 41
    {},  // 42
    {},  // 43
    {},  // 44
    {},  // 45
    {true, 938.5f, 88.5f},  // 46
    {true, 938.5f, 167.0f},  // 47
    {},  // 48
    {},  // 49
    {},  // 50
    {},  // 51
    {},  // 52
    {},  // 53
    {},  // 54
    {},  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
    {},  // 63
    {true, 28.0f, 14.0f},  // 64
    {true, 28.0f, 26.0f},  // 65
    {true, 28.0f, 14.0f},  // 66
    {true, 28.0f, 26.0f},  // 67
    {true, 28.0f, 14.0f},  // 68
    {true, 28.0f, 26.0f},  // 69
    {true, 28.0f, 14.0f},  // 70
    {true, 28.0f, 26.0f},  // 71
    {true, 28.0f, 14.0f},  // 72
    {true, 28.0f, 26.0f},  // 73
    {true, 28.0f, 14.0f},  // 74
    {true, 28.0f, 26.0f},  // 75
    {true, 862.0f, 527.0f},  // 76
    {},  // 77
    {},  // 78
    {true, 30.0f, 563.0f},  // 79
    {true, 78.0f, 563.0f},  // 80
    {},  // 81
    {},  // 82
    {},  // 83
    {},  // 84
    {},  // 85
    {},  // 86
    {},  // 87
    {},  // 88
    {},  // 89
    {},  // 90
    {},  // 91
    {},  // 92
    {},  // 93
    {},  // 94
    {},  // 95
    {true, 25.0f, 27.0f},  // 96
    {},  // 97
    {},  // 98
    {},  // 99
    {},  // 100
    {true, -23.0f, -18.0f},  // 101
    {},  // 102
    {},  // 103
    {},  // 104
    {},  // 105
    {},  // 106
    {},  // 107
    {},  // 108
    {},  // 109
    {},  // 110
    {},  // 111
    {},  // 112
    {},  // 113
    {},  // 114
    {},  // 115
    {},  // 116
    {},  // 117
    {},  // 118
    {},  // 119
    {},  // 120
    {true, 28.0f, 30.0f},  // 121
    {},  // 122
    {},  // 123
    {},  // 124
    {},  // 125
    {},  // 126
    {},  // 127
    {},  // 128
    {},  // 129
    {},  // 130
    {},  // 131
    {true, 28.0f, 30.0f},  // 132
    {},  // 133
    {},  // 134
    {},  // 135
    {},  // 136
    {true, 507.0f, 1.0f},  // 137
    {true, 512.0f, 1.0f},  // 138
    {},  // 139
    {},  // 140
    {},  // 141
    {},  // 142
    {true, 533.0f, 8.0f},  // 143
    {},  // 144
    {},  // 145
    {},  // 146
    {},  // 147
    {true, 504.0f, 54.0f},  // 148
    {},  // 149
    {true, 16.0f, 10.0f},  // 150
    {},  // 151
    {},  // 152
    {},  // 153
    {},  // 154
    {},  // 155
    {},  // 156
    {true, 572.0f, 308.0f},  // 157
    {true, 51.0f, 290.0f},  // 158
    {},  // 159
    {},  // 160
    {},  // 161
    {},  // 162
    {},  // 163
    {},  // 164
    {},  // 165
    {},  // 166
    {},  // 167
    {true, -210.0f, 0.0f},  // 168
    {true, 9.0f, 305.0f},  // 169
    {true, 9.0f, 305.0f},  // 170
    {true, 107.0f, 305.0f},  // 171
    {true, 107.0f, 305.0f},  // 172
    {true, 305.0f, 53.0f},  // 173
    {true, 305.0f, 53.0f},  // 174
    {true, 206.0f, 131.0f},  // 175
    {true, 206.0f, 131.0f},  // 176
    {true, 206.0f, 172.0f},  // 177
    {true, 206.0f, 172.0f},  // 178
    {true, 206.0f, 213.0f},  // 179
    {true, 206.0f, 213.0f},  // 180
    {true, 206.0f, 255.0f},  // 181
    {true, 206.0f, 255.0f},  // 182
    {true, 307.0f, 255.0f},  // 183
    {true, 307.0f, 255.0f},  // 184
    {true, 206.0f, 305.0f},  // 185
    {true, 206.0f, 305.0f},  // 186
    {},  // 187
    {},  // 188
    {},  // 189
    {},  // 190
    {},  // 191
    {},  // 192
    {},  // 193
    {},  // 194
    {true, -210.0f, 0.0f},  // 195
    {true, 233.0f, 29.0f},  // 196
    {true, 233.0f, 29.0f},  // 197
    {true, 233.0f, 92.5f},  // 198
    {true, 233.0f, 92.5f},  // 199
    {true, 233.0f, 156.0f},  // 200
    {true, 233.0f, 156.0f},  // 201
    {},  // 202
    {true, -210.0f, 0.0f},  // 203
    {true, 17.0f, 55.0f},  // 204
    {true, 17.0f, 55.0f},  // 205
    {true, 17.0f, 131.0f},  // 206
    {true, 17.0f, 131.0f},  // 207
    {true, 220.0f, 55.0f},  // 208
    {true, 220.0f, 55.0f},  // 209
    {true, 220.0f, 131.0f},  // 210
    {true, 220.0f, 131.0f},  // 211
    {},  // 212
    {},  // 213
    {},  // 214
    {},  // 215
    {true, -210.0f, 0.0f},  // 216
    {true, 97.0f, 155.0f},  // 217
    {true, 97.0f, 155.0f},  // 218
    {},  // 219
};

// A nullptr row means the element has no picture: layoutTablePath returns false and
// Layout::imagePath returns "". Each path is a bundle path of the kind the Image path constructor
// takes, so a listed picture missing from the bundle ends the program when that constructor is
// given it. Traced through atlasKeyForPath, "graphics/UI/TopBar/XYPad.png" loses "graphics/" and
// ".png" and becomes "UI_TopBar_XYPad". Through loosePicturePath it becomes
// "graphics_UI_TopBar_XYPad.png", loses its first 9 characters to "UI_TopBar_XYPad.png", then
// becomes "graphics/Images/UI_TopBar_XYPad.png". Id 143 ends in '/' and names no .png file, unlike
// the other rows.
const char* const kLayoutPathsSmall[kLayoutIds] = {
    "graphics/UI/Terrane_Body.png",  // 0
    "graphics/UI/Modules/Path/PathGroup.png",  // 1
    "graphics/UI/Modules/Thick/ThickGroup.png",  // 2
    "graphics/UI/Modules/Delay/DelayGroup.png",  // 3
    "graphics/UI/Modules/Record/RecordGroup.png",  // 4
    "graphics/UI/Modules/Filter/FilterGroup.png",  // 5
    "graphics/UI/Modules/Orbit/OrbitGroup.png",  // 6
    nullptr,  // 7
    nullptr,  // 8
    nullptr,  // 9
    "graphics/UI/TopBar/XYPad.png",  // 10
    "graphics/UI/TopBar/Tables.png",  // 11
    "graphics/UI/TopBar/EnvMod.png",  // 12
    "graphics/UI/TopBar/KBScale.png",  // 13
    "graphics/UI/TopBar/4Track.png",  // 14
    "graphics/UI/TopBar/Setup.png",  // 15
    nullptr,  // 16
    nullptr,  // 17
    nullptr,  // 18
    nullptr,  // 19
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    nullptr,  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    "graphics/UI/XYBackground.png",  // 28
    nullptr,  // 29
    nullptr,  // 30
    nullptr,  // 31
    nullptr,  // 32
    nullptr,  // 33
    nullptr,  // 34
    nullptr,  // 35
    nullptr,  // 36
    nullptr,  // 37
    nullptr,  // 38
    nullptr,  // 39
    nullptr,  // 40
    nullptr,  // 41
    nullptr,  // 42
    nullptr,  // 43
    nullptr,  // 44
    nullptr,  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
    nullptr,  // 50
    nullptr,  // 51
    nullptr,  // 52
    nullptr,  // 53
    nullptr,  // 54
    nullptr,  // 55
    nullptr,  // 56
    nullptr,  // 57
    nullptr,  // 58
    nullptr,  // 59
    nullptr,  // 60
    nullptr,  // 61
    nullptr,  // 62
    nullptr,  // 63
    nullptr,  // 64
    nullptr,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    nullptr,  // 70
    nullptr,  // 71
    nullptr,  // 72
    nullptr,  // 73
    nullptr,  // 74
    nullptr,  // 75
    nullptr,  // 76
    nullptr,  // 77
    "graphics/UI/ModStrips.png",  // 78
    nullptr,  // 79
    nullptr,  // 80
    nullptr,  // 81
    nullptr,  // 82
    nullptr,  // 83
    nullptr,  // 84
    nullptr,  // 85
    nullptr,  // 86
    nullptr,  // 87
    nullptr,  // 88
    nullptr,  // 89
    nullptr,  // 90
    nullptr,  // 91
    nullptr,  // 92
    nullptr,  // 93
    nullptr,  // 94
    nullptr,  // 95
    "graphics/UI/ModMatrix/ModMatrixBackground.png",  // 96
    nullptr,  // 97
    nullptr,  // 98
    nullptr,  // 99
    nullptr,  // 100
    nullptr,  // 101
    nullptr,  // 102
    nullptr,  // 103
    nullptr,  // 104
    nullptr,  // 105
    nullptr,  // 106
    "graphics/UI/ModMatrix/MOD1.png",  // 107
    "graphics/UI/ModMatrix/MOD2.png",  // 108
    "graphics/UI/ModMatrix/MOD3.png",  // 109
    "graphics/UI/ModMatrix/MOD4.png",  // 110
    nullptr,  // 111
    nullptr,  // 112
    nullptr,  // 113
    nullptr,  // 114
    nullptr,  // 115
    nullptr,  // 116
    "graphics/UI/ModMatrix/AMPENVDisplay.png",  // 117
    "graphics/UI/ModMatrix/FILTERENVDisplay.png",  // 118
    "graphics/UI/ModMatrix/MODENVDisplay.png",  // 119
    nullptr,  // 120
    "graphics/UI/ScalePage/KBScaleBackground.png",  // 121
    nullptr,  // 122
    nullptr,  // 123
    nullptr,  // 124
    nullptr,  // 125
    nullptr,  // 126
    nullptr,  // 127
    nullptr,  // 128
    "graphics/UI/ScalePage/ScaleOn.png",  // 129
    "graphics/UI/ScalePage/ScaleOff.png",  // 130
    nullptr,  // 131
    "graphics/UI/4Track/4TrackBackground.png",  // 132
    nullptr,  // 133
    nullptr,  // 134
    nullptr,  // 135
    nullptr,  // 136
    nullptr,  // 137
    nullptr,  // 138
    nullptr,  // 139
    "graphics/UI/4Track/StartFlag.png",  // 140
    "graphics/UI/4Track/EndFlag.png",  // 141
    "graphics/UI/4Track/NowFlag.png",  // 142
    "graphics/UI/4Track/VolLeds/",  // 143
    nullptr,  // 144
    nullptr,  // 145
    nullptr,  // 146
    nullptr,  // 147
    nullptr,  // 148
    nullptr,  // 149
    nullptr,  // 150
    nullptr,  // 151
    "graphics/UI/4Track/NowPointer.png",  // 152
    nullptr,  // 153
    nullptr,  // 154
    nullptr,  // 155
    nullptr,  // 156
    nullptr,  // 157
    nullptr,  // 158
    nullptr,  // 159
    nullptr,  // 160
    nullptr,  // 161
    nullptr,  // 162
    nullptr,  // 163
    nullptr,  // 164
    nullptr,  // 165
    nullptr,  // 166
    nullptr,  // 167
    "graphics/UI/SetupPage/MidiSetupBackground.png",  // 168
    "graphics/UI/SetupPage/MIDI/BluetoothButtonOn.png",  // 169
    "graphics/UI/SetupPage/MIDI/BluetoothButtonOff.png",  // 170
    "graphics/UI/SetupPage/MIDI/RefreshButtonOn.png",  // 171
    "graphics/UI/SetupPage/MIDI/RefreshButtonOff.png",  // 172
    "graphics/UI/SetupPage/MIDI/LoadFromPresetOn.png",  // 173
    "graphics/UI/SetupPage/MIDI/LoadFromPresetOff.png",  // 174
    "graphics/UI/SetupPage/MIDI/SendChPressureOn.png",  // 175
    "graphics/UI/SetupPage/MIDI/SendChPressureOff.png",  // 176
    "graphics/UI/SetupPage/MIDI/SendPolyPressureOn.png",  // 177
    "graphics/UI/SetupPage/MIDI/SendPolyPressureOff.png",  // 178
    "graphics/UI/SetupPage/MIDI/SendVelocityOn.png",  // 179
    "graphics/UI/SetupPage/MIDI/SendVelocityOff.png",  // 180
    "graphics/UI/SetupPage/MIDI/MapCCsOn.png",  // 181
    "graphics/UI/SetupPage/MIDI/MapCCsOff.png",  // 182
    "graphics/UI/SetupPage/MIDI/SaveLoadCCMapOn.png",  // 183
    "graphics/UI/SetupPage/MIDI/SaveLoadCCMapOff.png",  // 184
    "graphics/UI/SetupPage/MIDI/PanicButtonOn.png",  // 185
    "graphics/UI/SetupPage/MIDI/PanicButtonOff.png",  // 186
    nullptr,  // 187
    nullptr,  // 188
    nullptr,  // 189
    nullptr,  // 190
    nullptr,  // 191
    nullptr,  // 192
    nullptr,  // 193
    nullptr,  // 194
    "graphics/UI/SetupPage/PresetsSetupBackground.png",  // 195
    "graphics/UI/SetupPage/Preset/NewPresetOn.png",  // 196
    "graphics/UI/SetupPage/Preset/NewPresetOff.png",  // 197
    "graphics/UI/SetupPage/Preset/DeletePresetOn.png",  // 198
    "graphics/UI/SetupPage/Preset/DeletePresetOff.png",  // 199
    "graphics/UI/SetupPage/Preset/RandomPresetOn.png",  // 200
    "graphics/UI/SetupPage/Preset/RandomPresetOff.png",  // 201
    nullptr,  // 202
    "graphics/UI/SetupPage/ConfigSetupBackground.png",  // 203
    "graphics/UI/SetupPage/Configuration/BackgroundAudioOn.png",  // 204
    "graphics/UI/SetupPage/Configuration/BackgroundAudioOff.png",  // 205
    "graphics/UI/SetupPage/Configuration/RecorderBeepOn.png",  // 206
    "graphics/UI/SetupPage/Configuration/RecorderBeepOff.png",  // 207
    "graphics/UI/SetupPage/Configuration/ModStripsOn.png",  // 208
    "graphics/UI/SetupPage/Configuration/ModStripsOff.png",  // 209
    "graphics/UI/SetupPage/Configuration/OscilloscopeOn.png",  // 210
    "graphics/UI/SetupPage/Configuration/OscilloscopeOff.png",  // 211
    nullptr,  // 212
    nullptr,  // 213
    nullptr,  // 214
    nullptr,  // 215
    "graphics/UI/SetupPage/ManualSetupBackground.png",  // 216
    "graphics/UI/SetupPage/ViewManualOn.png",  // 217
    "graphics/UI/SetupPage/ViewManualOff.png",  // 218
    nullptr,  // 219
};

// The same ids as the small rectangle table, for the 1366 x 1024 screen. Its {} rows fall on the
// same ids as the small table's, so a present entry exists on both screens or on neither. Sizes do
// not scale by one factor: ids 34 to 36 are 67 x 67 on both screens and id 159 is 428 x 167 on
// both, while id 29 grows to 836 x 514. That growth gives padScale its numerators. Half-point
// values such as id 20's (283.5, 5.5) are allowed.
const LayoutRectEntry kLayoutRectsLarge[kLayoutIds] = {
    {},  // 0
    {true, 0.0f, 43.0f, 0.0f, 0.0f},  // 1
    {true, 0.0f, 43.0f, 0.0f, 0.0f},  // 2
    {true, 0.0f, 43.0f, 0.0f, 0.0f},  // 3
    {true, 0.0f, 43.0f, 0.0f, 0.0f},  // 4
    {true, 0.0f, 41.0f, 0.0f, 0.0f},  // 5
    {true, 0.0f, 41.0f, 0.0f, 0.0f},  // 6
    {},  // 7
    {true, 27.0f, 0.0f, 950.0f, 742.0f},  // 8
    {},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {},  // 17
    {true, 60.0f, 682.0f, 329.0f, 40.0f},  // 18
    {},  // 19
    {true, 283.5f, 5.5f, 41.0f, 29.0f},  // 20
    {true, 776.5f, 682.0f, 166.0f, 40.0f},  // 21
    {},  // 22
    {true, 120.0f, 5.5f, 41.0f, 29.0f},  // 23
    {},  // 24
    {},  // 25
    {},  // 26
    {true, 15.0f, 58.5f, 867.0f, 532.0f},  // 27
    {},  // 28
    {true, 45.0f, 37.0f, 836.0f, 514.0f},  // 29
    {},  // 30
    {},  // 31
    {},  // 32
    {true, 60.0f, 27.5f, 0.0f, 0.0f},  // 33
    {true, 49.5f, 108.0f, 67.0f, 67.0f},  // 34
    {true, 49.5f, 215.0f, 67.0f, 67.0f},  // 35
    {true, 49.5f, 322.5f, 67.0f, 67.0f},  // 36
    {true, 60.0f, 27.5f, 0.0f, 0.0f},  // 37
    {true, 49.5f, 108.0f, 67.0f, 67.0f},  // 38
    {true, 61.0f, 217.5f, 44.0f, 44.0f},  // 39
    {true, 60.0f, 282.5f, 0.0f, 0.0f},  // 40
    {true, 60.0f, 350.5f, 0.0f, 0.0f},  // 41
    {true, 49.0f, 44.0f, 67.0f, 67.0f},  // 42
    {true, 49.0f, 150.5f, 67.0f, 67.0f},  // 43
    {true, 49.0f, 258.0f, 67.0f, 67.0f},  // 44
    {true, 60.5f, 350.5f, 44.0f, 44.0f},  // 45
    {},  // 46
    {},  // 47
    {true, 83.0f, 176.5f, 32.0f, 32.0f},  // 48
    {true, 59.0f, 27.5f, 0.0f, 0.0f},  // 49
    {true, 59.0f, 106.5f, 0.0f, 0.0f},  // 50
    {true, 59.0f, 185.0f, 0.0f, 0.0f},  // 51
    {true, 31.0f, 277.0f, 0.0f, 0.0f},  // 52
    {true, 87.5f, 277.0f, 0.0f, 0.0f},  // 53
    {true, 59.0f, 349.5f, 0.0f, 0.0f},  // 54
    {true, 69.0f, 44.0f, 67.0f, 67.0f},  // 55
    {true, 211.5f, 44.0f, 67.0f, 67.0f},  // 56
    {true, 36.5f, 156.0f, 44.0f, 44.0f},  // 57
    {true, 151.5f, 156.0f, 44.0f, 44.0f},  // 58
    {true, 265.5f, 156.0f, 44.0f, 44.0f},  // 59
    {true, 151.0f, 161.0f, 0.0f, 0.0f},  // 60
    {true, 140.5f, 51.5f, 67.0f, 67.0f},  // 61
    {true, 39.5f, 118.5f, 67.0f, 67.0f},  // 62
    {true, 241.5f, 118.5f, 67.0f, 67.0f},  // 63
    {},  // 64
    {},  // 65
    {},  // 66
    {},  // 67
    {},  // 68
    {},  // 69
    {},  // 70
    {},  // 71
    {},  // 72
    {},  // 73
    {},  // 74
    {},  // 75
    {},  // 76
    {true, 238.0f, 776.0f, 908.0f, 31.0f},  // 77
    {true, 33.5f, 816.5f, 0.0f, 0.0f},  // 78
    {},  // 79
    {},  // 80
    {true, 34.0f, 817.5f, 1225.5f, 190.0f},  // 81
    {true, 141.0f, 817.5f, 1119.0f, 190.0f},  // 82
    {true, 76.0f, 96.0f, 855.0f, 518.0f},  // 83
    {true, 0.0f, 0.0f, 855.0f, 518.0f},  // 84
    {true, 0.0f, 1.0f, 849.0f, 35.0f},  // 85
    {true, 107.0f, 18.0f, 64.0f, 32.0f},  // 86
    {true, 503.0f, 18.0f, 64.0f, 32.0f},  // 87
    {true, 762.0f, 3.0f, 40.0f, 28.0f},  // 88
    {true, 806.0f, 3.0f, 40.0f, 28.0f},  // 89
    {true, 0.0f, 36.0f, 419.0f, 478.0f},  // 90
    {true, 431.0f, 36.0f, 419.0f, 478.0f},  // 91
    {true, 43.0f, 88.5f, 867.0f, 532.0f},  // 92
    {true, 27.0f, 16.0f, 478.0f, 496.0f},  // 93
    {true, 510.0f, 19.0f, 326.0f, 490.0f},  // 94
    {true, 43.0f, 88.5f, 867.0f, 532.0f},  // 95
    {},  // 96
    {true, 34.0f, 19.0f, 301.0f, 158.0f},  // 97
    {true, 34.0f, 183.5f, 301.0f, 158.0f},  // 98
    {true, 34.0f, 348.0f, 301.0f, 158.0f},  // 99
    {true, 0.0f, 0.0f, 301.0f, 158.0f},  // 100
    {true, 33.0f, 20.0f, 802.0f, 485.0f},  // 101
    {true, 343.0f, 20.0f, 492.0f, 156.0f},  // 102
    {true, 64.0f, 47.5f, 52.0f, 52.0f},  // 103
    {true, 186.0f, 75.5f, 0.0f, 0.0f},  // 104
    {true, 282.0f, 47.5f, 52.0f, 52.0f},  // 105
    {true, 403.0f, 75.5f, 0.0f, 0.0f},  // 106
    {},  // 107
    {},  // 108
    {},  // 109
    {},  // 110
    {true, 347.0f, 189.0f, 492.0f, 321.0f},  // 111
    {true, 60.0f, 133.0f, 52.0f, 52.0f},  // 112
    {true, 216.0f, 133.0f, 52.0f, 52.0f},  // 113
    {true, 11.0f, 42.0f, 147.0f, 32.0f},  // 114
    {true, 169.5f, 42.0f, 147.0f, 32.0f},  // 115
    {true, 328.0f, 42.0f, 147.0f, 32.0f},  // 116
    {},  // 117
    {},  // 118
    {},  // 119
    {true, 43.0f, 88.5f, 867.0f, 532.0f},  // 120
    {},  // 121
    {true, 48.0f, 27.0f, 200.0f, 43.0f},  // 122
    {true, 732.0f, 27.0f, 84.0f, 44.0f},  // 123
    {true, 52.0f, 138.0f, 800.0f, 300.0f},  // 124
    {true, 46.0f, 448.0f, 120.0f, 32.0f},  // 125
    {true, 142.0f, 448.0f, 120.0f, 32.0f},  // 126
    {true, 729.0f, 448.0f, 120.0f, 32.0f},  // 127
    {true, 308.0f, 27.0f, 0.0f, 0.0f},  // 128
    {},  // 129
    {},  // 130
    {true, 43.0f, 88.5f, 867.0f, 532.0f},  // 131
    {},  // 132
    {true, 30.0f, 16.0f, 810.0f, 494.0f},  // 133
    {},  // 134
    {},  // 135
    {},  // 136
    {},  // 137
    {},  // 138
    {true, -80.0f, 0.0f, 120.0f, 92.0f},  // 139
    {},  // 140
    {},  // 141
    {},  // 142
    {},  // 143
    {true, 0.0f, 0.0f, 685.0f, 0.0f},  // 144
    {true, 40.0f, 2.0f, 658.0f, 4.0f},  // 145
    {true, 733.0f, 4.0f, 92.0f, 4.0f},  // 146
    {true, 39.0f, -16.0f, 693.0f, 58.0f},  // 147
    {},  // 148
    {true, 0.0f, 430.5f, 810.0f, 52.0f},  // 149
    {},  // 150
    {true, 140.0f, 0.0f, 659.0f, 519.0f},  // 151
    {},  // 152
    {true, 743.0f, 6.0f, 42.0f, 42.0f},  // 153
    {true, 457.0f, 6.0f, 42.0f, 42.0f},  // 154
    {true, 527.0f, 6.0f, 84.0f, 44.0f},  // 155
    {true, 640.0f, 10.0f, 0.0f, 0.0f},  // 156
    {},  // 157
    {},  // 158
    {true, 250.0f, 149.0f, 428.0f, 167.0f},  // 159
    {true, 177.0f, 152.0f, 584.0f, 361.0f},  // 160
    {true, 287.0f, 152.0f, 363.0f, 361.0f},  // 161
    {true, 43.0f, 88.5f, 867.0f, 532.0f},  // 162
    {true, 15.0f, 15.0f, 220.0f, 80.0f},  // 163
    {true, 230.0f, 0.0f, 637.0f, 532.0f},  // 164
    {true, 230.0f, 0.0f, 637.0f, 532.0f},  // 165
    {true, 230.0f, 0.0f, 637.0f, 532.0f},  // 166
    {true, 230.0f, 0.0f, 637.0f, 532.0f},  // 167
    {},  // 168
    {},  // 169
    {},  // 170
    {},  // 171
    {},  // 172
    {},  // 173
    {},  // 174
    {},  // 175
    {},  // 176
    {},  // 177
    {},  // 178
    {},  // 179
    {},  // 180
    {},  // 181
    {},  // 182
    {},  // 183
    {},  // 184
    {},  // 185
    {},  // 186
    {true, 6.0f, 64.0f, 292.0f, 154.0f},  // 187
    {true, 242.0f, 25.0f, 68.0f, 40.0f},  // 188
    {true, 55.0f, 49.0f, 32.0f, 32.0f},  // 189
    {true, 6.0f, 256.0f, 292.0f, 154.0f},  // 190
    {true, 242.0f, 217.0f, 68.0f, 40.0f},  // 191
    {true, 55.0f, 241.0f, 32.0f, 32.0f},  // 192
    {true, 340.0f, 79.0f, 86.0f, 40.0f},  // 193
    {true, 310.0f, 516.0f, 140.0f, 53.0f},  // 194
    {},  // 195
    {},  // 196
    {},  // 197
    {},  // 198
    {},  // 199
    {},  // 200
    {},  // 201
    {true, 299.0f, 118.0f, 288.0f, 371.0f},  // 202
    {},  // 203
    {},  // 204
    {},  // 205
    {},  // 206
    {},  // 207
    {},  // 208
    {},  // 209
    {},  // 210
    {},  // 211
    {true, 66.0f, 364.0f, 171.0f, 40.0f},  // 212
    {true, 358.0f, 364.0f, 171.0f, 40.0f},  // 213
    {true, 147.0f, 460.0f, 0.0f, 0.0f},  // 214
    {true, 444.0f, 480.0f, 0.0f, 0.0f},  // 215
    {},  // 216
    {},  // 217
    {},  // 218
    {},  // 219
};

// Pairs for the large screen, by the same ids. Ids 65, 67, 69, 71, 73 and 75, and ids 96, 121 and
// 132, are present with (0, 0): layoutTablePoint returns true for them, yet Layout::point gives
// the same (0, 0) as a missing row. The small table has nonzero pairs there, for example (28, 26)
// at id 65. The background ids 168, 195, 203 and 216 hold (-230, 0) here against -210 on the small
// screen. Id 47's y is 172.4.
const LayoutPointEntry kLayoutPointsLarge[kLayoutIds] = {
    {},  // 0
    {},  // 1
    {},  // 2
    {},  // 3
    {},  // 4
    {},  // 5
    {},  // 6
    {true, 4.0f, 43.0f},  // 7
    {},  // 8
    {true, 5.0f, 6.5f},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {true, 35.0f, 780.0f},  // 17
    {},  // 18
    {true, 60.0f, 24.0f},  // 19
    {},  // 20
    {},  // 21
    {true, 42.0f, 24.0f},  // 22
    {},  // 23
    {true, 1281.0f, 786.0f},  // 24
    {true, 1281.0f, 866.0f},  // 25
    {true, 1281.0f, 946.0f},  // 26
    {},  // 27
    {true, 28.0f, 30.0f},  // 28
    {},  // 29
    {true, 86.0f, 351.5f},  // 30
    {true, 9.0f, 0.0f},  // 31
    {true, 86.0f, 95.5f},  // 32
    {},  // 33
    {},  // 34
    {},  // 35
    {},  // 36
    {},  // 37
    {},  // 38
    {},  // 39
    {},  // 40
    {},  // 41
    {},  // 42
    {},  // 43
    {},  // 44
    {},  // 45
    {true, 1256.0f, 94.0f},  // 46
    {true, 1256.0f, 172.4f},  // 47
    {},  // 48
    {},  // 49
    {},  // 50
    {},  // 51
    {},  // 52
    {},  // 53
    {},  // 54
    {},  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
    {},  // 63
    {true, 133.0f, 14.0f},  // 64
    {true, 0.0f, 0.0f},  // 65
    {true, 133.0f, 14.0f},  // 66
    {true, 0.0f, 0.0f},  // 67
    {true, 40.0f, 14.0f},  // 68
    {true, 0.0f, 0.0f},  // 69
    {true, 42.5f, 14.0f},  // 70
    {true, 0.0f, 0.0f},  // 71
    {true, 38.5f, 14.0f},  // 72
    {true, 0.0f, 0.0f},  // 73
    {true, 44.5f, 14.0f},  // 74
    {true, 0.0f, 0.0f},  // 75
    {true, 1190.0f, 783.0f},  // 76
    {},  // 77
    {},  // 78
    {true, 36.0f, 816.5f},  // 79
    {true, 84.5f, 816.5f},  // 80
    {},  // 81
    {},  // 82
    {},  // 83
    {},  // 84
    {},  // 85
    {},  // 86
    {},  // 87
    {},  // 88
    {},  // 89
    {},  // 90
    {},  // 91
    {},  // 92
    {},  // 93
    {},  // 94
    {},  // 95
    {true, 0.0f, 0.0f},  // 96
    {},  // 97
    {},  // 98
    {},  // 99
    {},  // 100
    {true, -33.0f, -20.0f},  // 101
    {},  // 102
    {},  // 103
    {},  // 104
    {},  // 105
    {},  // 106
    {},  // 107
    {},  // 108
    {},  // 109
    {},  // 110
    {},  // 111
    {},  // 112
    {},  // 113
    {},  // 114
    {},  // 115
    {},  // 116
    {},  // 117
    {},  // 118
    {},  // 119
    {},  // 120
    {true, 0.0f, 0.0f},  // 121
    {},  // 122
    {},  // 123
    {},  // 124
    {},  // 125
    {},  // 126
    {},  // 127
    {},  // 128
    {},  // 129
    {},  // 130
    {},  // 131
    {true, 0.0f, 0.0f},  // 132
    {},  // 133
    {},  // 134
    {},  // 135
    {},  // 136
    {true, 694.0f, 1.0f},  // 137
    {true, 699.0f, 1.0f},  // 138
    {},  // 139
    {},  // 140
    {},  // 141
    {},  // 142
    {true, 719.5f, 10.5f},  // 143
    {},  // 144
    {},  // 145
    {},  // 146
    {},  // 147
    {true, 697.0f, 54.0f},  // 148
    {},  // 149
    {true, 12.0f, 22.0f},  // 150
    {},  // 151
    {},  // 152
    {},  // 153
    {},  // 154
    {},  // 155
    {},  // 156
    {true, 730.0f, 443.0f},  // 157
    {true, 44.0f, 410.0f},  // 158
    {},  // 159
    {},  // 160
    {},  // 161
    {},  // 162
    {},  // 163
    {},  // 164
    {},  // 165
    {},  // 166
    {},  // 167
    {true, -230.0f, 0.0f},  // 168
    {true, 12.0f, 427.0f},  // 169
    {true, 12.0f, 427.0f},  // 170
    {true, 152.0f, 427.0f},  // 171
    {true, 152.0f, 427.0f},  // 172
    {true, 436.5f, 74.5f},  // 173
    {true, 436.5f, 74.5f},  // 174
    {true, 305.5f, 195.0f},  // 175
    {true, 305.5f, 195.0f},  // 176
    {true, 305.5f, 253.0f},  // 177
    {true, 305.5f, 253.0f},  // 178
    {true, 305.5f, 311.0f},  // 179
    {true, 305.5f, 311.0f},  // 180
    {true, 305.5f, 369.0f},  // 181
    {true, 305.5f, 369.0f},  // 182
    {true, 445.5f, 369.0f},  // 183
    {true, 445.5f, 369.0f},  // 184
    {true, 305.5f, 427.0f},  // 185
    {true, 305.5f, 427.0f},  // 186
    {},  // 187
    {},  // 188
    {},  // 189
    {},  // 190
    {},  // 191
    {},  // 192
    {},  // 193
    {},  // 194
    {true, -230.0f, 0.0f},  // 195
    {true, 13.0f, 40.5f},  // 196
    {true, 13.0f, 40.5f},  // 197
    {true, 13.0f, 111.5f},  // 198
    {true, 13.0f, 111.5f},  // 199
    {true, 309.5f, 40.5f},  // 200
    {true, 309.5f, 40.5f},  // 201
    {},  // 202
    {true, -230.0f, 0.0f},  // 203
    {true, 16.0f, 99.5f},  // 204
    {true, 16.0f, 99.5f},  // 205
    {true, 16.0f, 204.5f},  // 206
    {true, 16.0f, 204.5f},  // 207
    {true, 314.0f, 99.5f},  // 208
    {true, 314.0f, 99.5f},  // 209
    {true, 314.0f, 204.5f},  // 210
    {true, 314.0f, 204.5f},  // 211
    {},  // 212
    {},  // 213
    {},  // 214
    {},  // 215
    {true, -230.0f, 0.0f},  // 216
    {true, 176.5f, 215.5f},  // 217
    {true, 176.5f, 215.5f},  // 218
    {},  // 219
};

// The nullptr rows fall on the same ids as in the small path table. Most paths put "Pro_" before
// the file name, as in "graphics/UI/Pro_Terrane_Body.png", which loosePicturePath turns into
// "graphics/Images/UI_Pro_Terrane_Body.png". The setup-page buttons instead put it before the
// folder, as in "Pro_MIDI/BluetoothButtonOn.png". Ids 117 to 119 all name Pro_XYBackground.png,
// where the small table has three different display pictures. Id 130 carries no prefix and is the
// same path as on the small screen.
const char* const kLayoutPathsLarge[kLayoutIds] = {
    "graphics/UI/Pro_Terrane_Body.png",  // 0
    "graphics/UI/Modules/Path/Pro_PathGroup.png",  // 1
    "graphics/UI/Modules/Thick/Pro_ThickGroup.png",  // 2
    "graphics/UI/Modules/Delay/Pro_DelayGroup.png",  // 3
    "graphics/UI/Modules/Record/Pro_RecordGroup.png",  // 4
    "graphics/UI/Modules/Filter/Pro_FilterGroup.png",  // 5
    "graphics/UI/Modules/Orbit/Pro_OrbitGroup.png",  // 6
    nullptr,  // 7
    nullptr,  // 8
    nullptr,  // 9
    "graphics/UI/TopBar/Pro_XYPad.png",  // 10
    "graphics/UI/TopBar/Pro_Tables.png",  // 11
    "graphics/UI/TopBar/Pro_EnvMod.png",  // 12
    "graphics/UI/TopBar/Pro_KBScale.png",  // 13
    "graphics/UI/TopBar/Pro_4Track.png",  // 14
    "graphics/UI/TopBar/Pro_Setup.png",  // 15
    nullptr,  // 16
    nullptr,  // 17
    nullptr,  // 18
    nullptr,  // 19
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    nullptr,  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    "graphics/UI/Pro_XYBackground.png",  // 28
    nullptr,  // 29
    nullptr,  // 30
    nullptr,  // 31
    nullptr,  // 32
    nullptr,  // 33
    nullptr,  // 34
    nullptr,  // 35
    nullptr,  // 36
    nullptr,  // 37
    nullptr,  // 38
    nullptr,  // 39
    nullptr,  // 40
    nullptr,  // 41
    nullptr,  // 42
    nullptr,  // 43
    nullptr,  // 44
    nullptr,  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
    nullptr,  // 50
    nullptr,  // 51
    nullptr,  // 52
    nullptr,  // 53
    nullptr,  // 54
    nullptr,  // 55
    nullptr,  // 56
    nullptr,  // 57
    nullptr,  // 58
    nullptr,  // 59
    nullptr,  // 60
    nullptr,  // 61
    nullptr,  // 62
    nullptr,  // 63
    nullptr,  // 64
    nullptr,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    nullptr,  // 70
    nullptr,  // 71
    nullptr,  // 72
    nullptr,  // 73
    nullptr,  // 74
    nullptr,  // 75
    nullptr,  // 76
    nullptr,  // 77
    "graphics/UI/Pro_ModStrips.png",  // 78
    nullptr,  // 79
    nullptr,  // 80
    nullptr,  // 81
    nullptr,  // 82
    nullptr,  // 83
    nullptr,  // 84
    nullptr,  // 85
    nullptr,  // 86
    nullptr,  // 87
    nullptr,  // 88
    nullptr,  // 89
    nullptr,  // 90
    nullptr,  // 91
    nullptr,  // 92
    nullptr,  // 93
    nullptr,  // 94
    nullptr,  // 95
    "graphics/UI/ModMatrix/Pro_ModMatrixBackground.png",  // 96
    nullptr,  // 97
    nullptr,  // 98
    nullptr,  // 99
    nullptr,  // 100
    nullptr,  // 101
    nullptr,  // 102
    nullptr,  // 103
    nullptr,  // 104
    nullptr,  // 105
    nullptr,  // 106
    "graphics/UI/ModMatrix/Pro_MOD1.png",  // 107
    "graphics/UI/ModMatrix/Pro_MOD2.png",  // 108
    "graphics/UI/ModMatrix/Pro_MOD3.png",  // 109
    "graphics/UI/ModMatrix/Pro_MOD4.png",  // 110
    nullptr,  // 111
    nullptr,  // 112
    nullptr,  // 113
    nullptr,  // 114
    nullptr,  // 115
    nullptr,  // 116
    "graphics/UI/Pro_XYBackground.png",  // 117
    "graphics/UI/Pro_XYBackground.png",  // 118
    "graphics/UI/Pro_XYBackground.png",  // 119
    nullptr,  // 120
    "graphics/UI/ScalePage/Pro_KBScaleBackground.png",  // 121
    nullptr,  // 122
    nullptr,  // 123
    nullptr,  // 124
    nullptr,  // 125
    nullptr,  // 126
    nullptr,  // 127
    nullptr,  // 128
    "graphics/UI/ScalePage/Pro_ScaleOn.png",  // 129
    "graphics/UI/ScalePage/ScaleOff.png",  // 130
    nullptr,  // 131
    "graphics/UI/4Track/Pro_4TrackBackground.png",  // 132
    nullptr,  // 133
    nullptr,  // 134
    nullptr,  // 135
    nullptr,  // 136
    nullptr,  // 137
    nullptr,  // 138
    nullptr,  // 139
    "graphics/UI/4Track/Pro_StartFlag.png",  // 140
    "graphics/UI/4Track/Pro_EndFlag.png",  // 141
    "graphics/UI/4Track/Pro_NowFlag.png",  // 142
    "graphics/UI/4Track/Pro_VolLeds/",  // 143
    nullptr,  // 144
    nullptr,  // 145
    nullptr,  // 146
    nullptr,  // 147
    nullptr,  // 148
    nullptr,  // 149
    nullptr,  // 150
    nullptr,  // 151
    "graphics/UI/4Track/Pro_NowPointer.png",  // 152
    nullptr,  // 153
    nullptr,  // 154
    nullptr,  // 155
    nullptr,  // 156
    nullptr,  // 157
    nullptr,  // 158
    nullptr,  // 159
    nullptr,  // 160
    nullptr,  // 161
    nullptr,  // 162
    nullptr,  // 163
    nullptr,  // 164
    nullptr,  // 165
    nullptr,  // 166
    nullptr,  // 167
    "graphics/UI/SetupPage/Pro_MidiSetupBackground.png",  // 168
    "graphics/UI/SetupPage/Pro_MIDI/BluetoothButtonOn.png",  // 169
    "graphics/UI/SetupPage/Pro_MIDI/BluetoothButtonOff.png",  // 170
    "graphics/UI/SetupPage/Pro_MIDI/RefreshButtonOn.png",  // 171
    "graphics/UI/SetupPage/Pro_MIDI/RefreshButtonOff.png",  // 172
    "graphics/UI/SetupPage/Pro_MIDI/LoadFromPresetOn.png",  // 173
    "graphics/UI/SetupPage/Pro_MIDI/LoadFromPresetOff.png",  // 174
    "graphics/UI/SetupPage/Pro_MIDI/SendChPressureOn.png",  // 175
    "graphics/UI/SetupPage/Pro_MIDI/SendChPressureOff.png",  // 176
    "graphics/UI/SetupPage/Pro_MIDI/SendPolyPressureOn.png",  // 177
    "graphics/UI/SetupPage/Pro_MIDI/SendPolyPressureOff.png",  // 178
    "graphics/UI/SetupPage/Pro_MIDI/SendVelocityOn.png",  // 179
    "graphics/UI/SetupPage/Pro_MIDI/SendVelocityOff.png",  // 180
    "graphics/UI/SetupPage/Pro_MIDI/MapCCsOn.png",  // 181
    "graphics/UI/SetupPage/Pro_MIDI/MapCCsOff.png",  // 182
    "graphics/UI/SetupPage/Pro_MIDI/SaveLoadCCMapOn.png",  // 183
    "graphics/UI/SetupPage/Pro_MIDI/SaveLoadCCMapOff.png",  // 184
    "graphics/UI/SetupPage/Pro_MIDI/PanicButtonOn.png",  // 185
    "graphics/UI/SetupPage/Pro_MIDI/PanicButtonOff.png",  // 186
    nullptr,  // 187
    nullptr,  // 188
    nullptr,  // 189
    nullptr,  // 190
    nullptr,  // 191
    nullptr,  // 192
    nullptr,  // 193
    nullptr,  // 194
    "graphics/UI/SetupPage/Pro_PresetsSetupBackground.png",  // 195
    "graphics/UI/SetupPage/Pro_Preset/NewPresetOn.png",  // 196
    "graphics/UI/SetupPage/Pro_Preset/NewPresetOff.png",  // 197
    "graphics/UI/SetupPage/Pro_Preset/DeletePresetOn.png",  // 198
    "graphics/UI/SetupPage/Pro_Preset/DeletePresetOff.png",  // 199
    "graphics/UI/SetupPage/Pro_Preset/RandomPresetOn.png",  // 200
    "graphics/UI/SetupPage/Pro_Preset/RandomPresetOff.png",  // 201
    nullptr,  // 202
    "graphics/UI/SetupPage/Pro_ConfigSetupBackground.png",  // 203
    "graphics/UI/SetupPage/Pro_Configuration/BackgroundAudioOn.png",  // 204
    "graphics/UI/SetupPage/Pro_Configuration/BackgroundAudioOff.png",  // 205
    "graphics/UI/SetupPage/Pro_Configuration/RecorderBeepOn.png",  // 206
    "graphics/UI/SetupPage/Pro_Configuration/RecorderBeepOff.png",  // 207
    "graphics/UI/SetupPage/Pro_Configuration/ModStripsOn.png",  // 208
    "graphics/UI/SetupPage/Pro_Configuration/ModStripsOff.png",  // 209
    "graphics/UI/SetupPage/Pro_Configuration/OscilloscopeOn.png",  // 210
    "graphics/UI/SetupPage/Pro_Configuration/OscilloscopeOff.png",  // 211
    nullptr,  // 212
    nullptr,  // 213
    nullptr,  // 214
    nullptr,  // 215
    "graphics/UI/SetupPage/Pro_ManualSetupBackground.png",  // 216
    "graphics/UI/SetupPage/Pro_ViewManualOn.png",  // 217
    "graphics/UI/SetupPage/Pro_ViewManualOff.png",  // 218
    nullptr,  // 219
};
