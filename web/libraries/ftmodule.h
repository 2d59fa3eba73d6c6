/* The FreeType modules the browser build registers: the page ships one TrueType font (cut down
   by web/subset-font.py), so the TrueType driver, the sfnt tables, the anti-aliased and the
   one-bit rasterisers are all it uses. Leaving the other font formats out keeps their code out
   of the game's download. scripts/build-web-libraries builds FreeType with this list. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
