# Fails when a file of a layer includes a layer that it must not know. The
# compiler already refuses most of these (each layer's include path holds only
# what it links); this also catches paths relative to the file, app/ reaching
# past the main form into mapview/, Qt in the main form, and a shared fixture
# that reaches above the layer it serves.
#
#     cmake -DROOT=<source folder> -P CheckLayers.cmake

# layer: its files, the folders (or single headers) its quoted includes may
# name, and the folders in which it may find a bare name (its own first).
set(layers forms mapview_store mapview_mapfile mapview_painter mapview unit1 app fixtures_forms fixtures_mapview
    fixtures_unit1)
set(forms_files forms/*.h forms/*.cpp)
set(forms_allowed forms)
set(forms_bare forms)
# The map view's folders: the store and the map file know only forms/, the
# painter knows the store and the chart's geometry, and the chart on top
# knows them all.
set(mapview_store_files mapview/store/*.h mapview/store/*.cpp)
set(mapview_store_allowed forms)
set(mapview_store_bare mapview/store)
set(mapview_mapfile_files mapview/mapfile/*.h mapview/mapfile/*.cpp)
set(mapview_mapfile_allowed forms)
set(mapview_mapfile_bare mapview/mapfile)
set(mapview_painter_files mapview/painter/*.h mapview/painter/*.cpp)
set(mapview_painter_allowed forms mapview/store mapview/ChartGeometry.h)
set(mapview_painter_bare mapview/painter)
set(mapview_files mapview/*.h mapview/*.cpp)
set(mapview_allowed forms mapview)
set(mapview_bare mapview)
set(unit1_files Unit1.h Unit1.cpp)
set(unit1_allowed forms mapview)
set(unit1_bare .)
set(app_files app/*.h app/*.cpp)
set(app_allowed forms)
set(app_bare app .)
# The shared fixtures keep to the layer that each one serves.
set(fixtures_forms_files fixtures/forms/*.h fixtures/forms/*.cpp)
set(fixtures_forms_allowed forms)
set(fixtures_forms_bare fixtures/forms)
set(fixtures_mapview_files fixtures/mapview/*.h fixtures/mapview/*.cpp)
set(fixtures_mapview_allowed forms mapview)
set(fixtures_mapview_bare fixtures/mapview fixtures/forms)
set(fixtures_unit1_files fixtures/unit1/*.h fixtures/unit1/*.cpp)
set(fixtures_unit1_allowed forms mapview)
set(fixtures_unit1_bare fixtures/unit1 fixtures/mapview fixtures/forms .)

set(faults "")
foreach(layer IN LISTS layers)
  set(patterns "")
  foreach(pattern IN LISTS ${layer}_files)
    list(APPEND patterns ${ROOT}/${pattern})
  endforeach()
  file(GLOB files ${patterns})
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown ${ROOT} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"([^\"]+)\"")
        set(name ${CMAKE_MATCH_1})
        set(known -1)
        if(name MATCHES "\\.\\.")
          # A path relative to the file can reach any layer.
        elseif(name MATCHES "/")
          foreach(allowed IN LISTS ${layer}_allowed)
            string(LENGTH "${allowed}/" length)
            string(SUBSTRING "${name}" 0 ${length} start)
            if(name STREQUAL allowed OR start STREQUAL "${allowed}/")
              set(known 0)
            endif()
          endforeach()
        else()
          foreach(bare IN LISTS ${layer}_bare)
            if(EXISTS ${ROOT}/${bare}/${name})
              set(known 0)
            endif()
          endforeach()
        endif()
        if(known EQUAL -1)
          string(APPEND faults "${shown}: ${line}\n")
        endif()
      elseif(layer STREQUAL "unit1" AND line MATCHES "<Q")
        string(APPEND faults "${shown}: ${line} (the main form uses no Qt type)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layers (forms/ knows only Qt; mapview/ knows forms/; "
                      "the store and the map file know forms/, the painter the store and the geometry; "
                      "the main form knows both; app/ knows the main form and forms/; "
                      "each fixtures folder keeps to its layer):\n${faults}")
endif()
