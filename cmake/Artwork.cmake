# The program's pictures are drawn from their SVG sources at build time, in every size the menus
# and the window need, so that only the sources live in git.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(SIFTERRA_APP_ID io.github.sifterra.Sifterra)
set(SIFTERRA_ICON_SIZES 16 24 32 48 64 128 256)
set(artwork_dir ${CMAKE_CURRENT_BINARY_DIR}/artwork)

# sifterra_render_svg(<svg> <png> <width> <height>)
function(sifterra_render_svg svg png width height)
    get_filename_component(dir ${png} DIRECTORY)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${RSVG_CONVERT} --width=${width} --height=${height} --format=png
                --output=${png} ${svg}
        DEPENDS ${svg}
        COMMENT "Drawing ${width}x${height} ${png}"
        VERBATIM)
endfunction()

set(artwork_files)

# The banner at the design's size and at twice that for double-density screens; Qt's "@2x"
# naming marks the second.
set(banner_svg ${CMAKE_CURRENT_SOURCE_DIR}/assets/banner.svg)
sifterra_render_svg(${banner_svg} ${artwork_dir}/banner.png 683 97)
sifterra_render_svg(${banner_svg} ${artwork_dir}/banner@2x.png 1366 194)
# The ordinary banner goes into the program decoded, and stored as it is: the window shows those
# pixels without reading a picture. (The tests compare them with the PNG.)
add_executable(png_to_pixels tools/png_to_pixels.cpp)
target_include_directories(png_to_pixels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(png_to_pixels PRIVATE Qt6::Gui)
add_custom_command(
    OUTPUT ${artwork_dir}/banner.pixels
    COMMAND png_to_pixels ${artwork_dir}/banner.png ${artwork_dir}/banner.pixels
    DEPENDS png_to_pixels ${artwork_dir}/banner.png
    COMMENT "Decoding ${artwork_dir}/banner.png"
    VERBATIM)
qt_add_resources(sifterra_core artwork_pixels
    PREFIX /assets
    BASE ${artwork_dir}
    FILES ${artwork_dir}/banner.pixels
    OPTIONS --no-compress
)
list(APPEND artwork_files ${artwork_dir}/banner@2x.png)

set(icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/assets/sifterra.svg)
foreach(size IN LISTS SIFTERRA_ICON_SIZES)
    set(png ${artwork_dir}/hicolor/${size}x${size}/apps/${SIFTERRA_APP_ID}.png)
    sifterra_render_svg(${icon_svg} ${png} ${size} ${size})
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS icons/${size}.png)
    list(APPEND artwork_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The window and the tests read the same pictures the menus get, from the program's resources.
qt_add_resources(sifterra_core artwork
    PREFIX /assets
    BASE ${artwork_dir}
    FILES ${artwork_files}
)
