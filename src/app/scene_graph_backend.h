#pragma once

namespace calyra {

// Picks how Qt Quick draws before the first window exists. Without a GPU device OpenGL would be
// emulated on the processor (Mesa's llvmpipe): that costs some 40 MiB and 150 ms at every start,
// and draws our flat interface no better than Qt Quick's own raster renderer, which is used then.
// A choice made in the environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone.
void chooseSceneGraphBackend();

} // namespace calyra
