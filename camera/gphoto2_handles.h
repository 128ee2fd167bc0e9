// The owners of libgphoto2's objects (see base/owner.h). Internal to
// camera/ (and its tests).
#pragma once

#include <gphoto2/gphoto2.h>

#include "base/owner.h"

// A kind whose handle is a pointer to `Object`, released by `release`.
template <typename Object, void (*release)(Object*)>
struct GphotoKind {
    using Handle = Object*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle object) { release(object); }
};

namespace gphoto2_release {
inline void Context(GPContext* context) { gp_context_unref(context); }
inline void List(CameraList* list) { gp_list_free(list); }
inline void Abilities(CameraAbilitiesList* list) { gp_abilities_list_free(list); }
inline void Ports(GPPortInfoList* list) { gp_port_info_list_free(list); }
inline void Widget(CameraWidget* widget) { gp_widget_free(widget); }
inline void File(CameraFile* file) { gp_file_unref(file); }
// Ends the session with the camera (gp_camera_exit) as the last reference goes.
inline void Camera(::Camera* camera) { gp_camera_unref(camera); }
}  // namespace gphoto2_release

using ContextOwner = Owner<GphotoKind<GPContext, gphoto2_release::Context>>;
using ListOwner = Owner<GphotoKind<CameraList, gphoto2_release::List>>;
using AbilitiesListOwner = Owner<GphotoKind<CameraAbilitiesList, gphoto2_release::Abilities>>;
using PortInfoListOwner = Owner<GphotoKind<GPPortInfoList, gphoto2_release::Ports>>;
using WidgetOwner = Owner<GphotoKind<CameraWidget, gphoto2_release::Widget>>;
using CameraFileOwner = Owner<GphotoKind<CameraFile, gphoto2_release::File>>;
using CameraOwner = Owner<GphotoKind<Camera, gphoto2_release::Camera>>;

// A new list, or an empty owner when there is no memory for one.
inline ListOwner NewList() {
    CameraList* list = nullptr;
    return ListOwner(gp_list_new(&list) == GP_OK ? list : nullptr);
}
