// Compiled with the include path of the editor's lowest floor, core: what it
// reaches and what it must not.
#if !__has_include("core/CGEventManager.h") || !__has_include(<ZnCG/ZnCG.h>) || \
    !__has_include(<ZnUIUtility/FlowLayout.h>) || !__has_include(<platform/AppDir.h>)
#error core does not reach its own folder or the libraries below the editor
#endif

#if __has_include(<Scenoral/timeline/ZnCGUi.h>) || __has_include(<Scenoral/core/CGEventManager.h>)
#error the editor's folders are reachable through the repository's root
#endif

#if __has_include(<timeline/ZnCGUi.h>) || __has_include("timeline/ZnCGUi.h")
#error core reaches a floor above it
#endif

int zn_floor_wall_probe;
